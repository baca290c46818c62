// The page's start against the yardstick page (web/bench/bare.cpp, the same flags and package): the
// time from navigation to the first frame of each, in fresh phone-sized contexts of one headless
// chromium on localhost, the two loaded in turn. Prints each one's median and the ratio of the medians.
import { launch, phone, serve } from './lib.mjs';

const loads = Number(process.env.HOLDOUT_WEB_LOADS || 15);
const server = await serve();
const browser = await launch();
const times = { game: [], bare: [] };
async function firstFrame(path) {
  const context = await browser.newContext(phone);  // empty cache, empty storage
  try {
    const page = await context.newPage();
    await page.goto(server.url + path);
    await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: 30000, polling: 5 });
    return await page.evaluate(() => window.__holdoutFirstFrame);
  } finally {
    await context.close();
  }
}
try {
  await firstFrame('');  // warms the server's file cache and the browser's code caches alike
  await firstFrame('bench/');
  for (let i = 0; i < loads; ++i) {
    times.game.push(await firstFrame(''));
    times.bare.push(await firstFrame('bench/'));
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const line = (name, a) => console.log(`${name}: median ${median(a).toFixed(0)} ms ` +
  `(min ${Math.min(...a).toFixed(0)}, max ${Math.max(...a).toFixed(0)}; ${a.length} loads)`);
line('minimal page, first frame  ', times.bare);
line('game page, menu first frame', times.game);
console.log(`ratio: ${(median(times.game) / median(times.bare)).toFixed(2)}x (goal <= 2x)`);
