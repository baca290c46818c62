// The web page's figures: bytes a server sends (each file gzipped, as a server would) and the time from
// navigation to the menu's first frame in headless chromium on localhost (median of 10 fresh loads).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, phone, root, serve } from './lib.mjs';

const loads = Number(process.env.HOLDOUT_WEB_LOADS || 10);

function files(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}
const shipped = files(root).filter((p) => !/\/(pack|shots|bench|CMakeFiles|json-include)\//.test(p) &&
  /\.(html|js|wasm|data|svg|png|ogg|wav)$/.test(p));
const kinds = { '.wasm': 'wasm', '.js': 'JavaScript', '.html': 'page', '.data': 'tables + scene (preloaded)',
                '.svg': 'pictures', '.png': 'pictures', '.ogg': 'sounds', '.wav': 'sounds' };
const sum = {};
let raw = 0, gz = 0;
for (const f of shipped) {
  const data = readFileSync(f);
  // Sounds are already compressed; servers send them as they are.
  const sent = /\.(ogg|wav|png)$/.test(f) ? data.length : gzipSync(data, { level: 6 }).length;
  const k = kinds[extname(f)];
  sum[k] = sum[k] || { files: 0, raw: 0, sent: 0 };
  sum[k].files += 1;
  sum[k].raw += data.length;
  sum[k].sent += sent;
  raw += data.length;
  gz += sent;
}
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KB';
console.log('transfer (gzip level 6 for text and wasm; sounds as they are):');
for (const [k, v] of Object.entries(sum)) console.log(`  ${k.padEnd(28)} ${String(v.files).padStart(3)} files ${kb(v.raw)} -> ${kb(v.sent)}`);
console.log(`  ${'total'.padEnd(28)} ${String(shipped.length).padStart(3)} files ${kb(raw)} -> ${kb(gz)}  (goal: under 3 MB)`);
const fonts = shipped.filter((p) => /\.(ttf|otf|ttc|woff2?)$/.test(p));
console.log(`  fonts shipped: ${fonts.length ? fonts.map((p) => relative(root, p)).join(', ') : 'none'}`);

const server = await serve();
const browser = await launch();
const first = [], pictures = [];
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(phone);  // a fresh context: empty cache, empty storage
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: 30000 });
    first.push(await page.evaluate(() => window.__holdoutFirstFrame));
    // And until the menu's pictures are in.
    await page.waitForFunction(() => document.images.length > 0 && [...document.images].every((im) => im.complete),
      null, { timeout: 30000, polling: 10 });
    pictures.push(await page.evaluate(() => performance.now()));
    await page.waitForTimeout(200);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
console.log(`first frame of the menu: median ${median(first).toFixed(0)} ms over ${loads} loads ` +
            `(min ${Math.min(...first).toFixed(0)}, max ${Math.max(...first).toFixed(0)}; goal: under 1000 ms)`);
console.log(`menu pictures loaded too: median ${median(pictures).toFixed(0)} ms`);
