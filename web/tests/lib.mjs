// Shared by the browser tests and the performance run: a static server for build-web/ and Debian's chromium.
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { createReadStream, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = process.env.HOLDOUT_WEB_ROOT ? resolve(process.env.HOLDOUT_WEB_ROOT)
  : resolve(fileURLToPath(import.meta.url), '../../../build-web');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// Serves the built page on a free localhost port; resolves to {url, close}. With a prefix
// ('games/holdout/') the page lives in that sub-folder of the host and nothing answers above it.
export function serve(dir = root, prefix = '') {
  const server = createServer((req, res) => {
    const full = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const path = full.startsWith('/' + prefix) ? full.slice(prefix.length) : null;
    const file = path === null ? '' : join(dir, path.endsWith('/') ? path + 'index.html' : path);
    let st;
    try { st = statSync(file); } catch { st = null; }
    if (!file || !file.startsWith(dir) || !st || !st.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Content-Length': st.size,
                         'Cache-Control': 'no-cache' });
    createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => {
    ok({ url: `http://127.0.0.1:${server.address().port}/${prefix}`, close: () => new Promise((c) => server.close(c)) });
  }));
}

// The chromium on PATH (Debian's package); no browser is downloaded.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  return null;
}

function launchOptions() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('chromium is not on PATH');
  // The sandbox cannot start as root (containers, CI); everyone else keeps it.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return { executablePath, args, headless: true };
}

export async function launch() {
  return chromium.launch(launchOptions());
}

// A phone's browser with a profile of its own on disk, as a player's is: a private context
// (what launch() gives) can install no app.
export async function launchProfile(dir) {
  return chromium.launchPersistentContext(dir, { ...launchOptions(), ...phone, locale: 'zh-CN' });
}

// A phone: 390x844 CSS pixels, touch, mobile layout, set to Chinese: the game follows the browser's
// language, and these tests read its Chinese texts.
export const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2, locale: 'zh-CN' };

// Finding and tapping the page's controls as a finger would: `label` and `named` find visible
// elements by their text or scene name, `tap` waits until the element shows at full strength and
// a tap at its centre reaches the control it belongs to (the game's own hit test says so).
export function controls(page, timeout) {
  const label = (text) => page.locator('#stage .t > div').getByText(text, { exact: true }).filter({ visible: true }).first();
  const named = (name) => page.locator(`#stage [data-name="${name}"]`).filter({ visible: true });
  async function tap(locator) {
    await locator.waitFor({ state: 'visible', timeout });
    const handle = await locator.elementHandle();
    const at = await page.waitForFunction((el) => {
      for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.display === 'none' || Number(s.opacity) < 1) return false;
      }
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      const control = window.__holdoutControlAt(x, y);
      return control && (control === el || control.contains(el) || el.contains(control)) ? [x, y] : false;
    }, handle, { timeout, polling: 50 });
    const [x, y] = await at.jsonValue();
    await page.touchscreen.tap(x, y);
  }
  return { label, named, tap, tapText: (text) => tap(label(text)) };
}

// Taps the first button of whichever event panel is open until the event is over; a refused
// choice (a toast) moves on to the next button. Answers how many choices were played and how
// many buttons are still open.
export async function playOpenEvent(page, tap, timeout) {
  const panelText = () => page.evaluate(() => [...document.querySelectorAll('#stage [data-name$="Panel"]')]
    .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden')
    .map((e) => e.innerText).join('|'));
  const openButtons = () => page.locator('#stage [data-name="ChoicePanel"], #stage [data-name="FinishPanel"]')
    .filter({ visible: true }).locator('[data-name="ChoiceButton"]').filter({ visible: true });
  let pick = 0, played = 0;
  for (let i = 0; i < 12 && (await openButtons().count()) > 0; ++i) {
    const buttons = openButtons();
    const count = await buttons.count();
    const before = await panelText();
    const toastBefore = await page.locator('#live-toast').innerText();
    await tap(buttons.nth(Math.min(pick, count - 1)));
    await page.waitForFunction(([b, t]) => {
      const now = [...document.querySelectorAll('#stage [data-name$="Panel"]')]
        .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden')
        .map((e) => e.innerText).join('|');
      return now !== b || document.getElementById('live-toast').innerText !== t;
    }, [before, toastBefore], { timeout, polling: 50 });
    if ((await panelText()) === before) pick += 1;
    else { pick = 0; played += 1; }
  }
  return { played, open: await openButtons().count() };
}

// Runs one browser test on a phone: body({page, context, url, step}) plays it on a fresh page of the served
// game (the build, or `dir` under `prefix`; in a browser with a profile on disk when `profile`). Errors
// on the page fail it too; a failure is printed under the test's name and the process exits 1.
// The browser's language is Chinese unless `locale` says otherwise (the page follows navigator.language).
export async function phoneTest(name, body, { dir = root, prefix = '', profile = false, locale = 'zh-CN' } = {}) {
  const server = await serve(dir, prefix);
  const profileDir = profile ? mkdtempSync(join(tmpdir(), 'holdout-web-profile-')) : null;
  const browser = profile ? null : await launch();
  const context = profile ? await launchProfile(profileDir) : await browser.newContext({ ...phone, locale });
  let failed = false;
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => { problems.push('page error: ' + e.message); console.error(`${name}: page error: ` + e.stack); });
    if (process.env.HOLDOUT_WEB_CONSOLE) page.on('console', (m) => console.log('console: ' + m.text()));
    page.on('console', (m) => { if (/Aborted|exception|RuntimeError/i.test(m.text())) problems.push('console: ' + m.text()); });
    page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
    page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
    const step = (s) => console.log(`${name}: ${s}`);
    await body({ page, context, url: server.url, step });
    assert.deepEqual(problems, [], 'no errors on the page');
    step('passed');
  } catch (e) {
    failed = true;
    console.error(`${name}: FAILED: ` + (e && e.stack ? e.stack : e));
  } finally {
    await (browser || context).close();
    await server.close();
    if (profileDir) rmSync(profileDir, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

// Until the page's service worker has taken it over (the first visit installs it); answers the
// worker's script URL.
export async function untilControlled(page, timeout) {
  const h = await page.waitForFunction(() => navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL,
    null, { timeout, polling: 100 });
  return h.jsonValue();
}

// From the menu into the first day of a new game (the first story's first survivor, narration
// skipped), until the day's first event is open.
export async function startNewGame(page, timeout) {
  const { tapText } = controls(page, timeout);
  await tapText('新的生活');
  await tapText('阿吉');
  await tapText('就是我');
  await tapText('跳过');
  await page.locator('#stage [data-name="ChoicePanel"] [data-name="ChoiceButton"]').filter({ visible: true }).first()
    .waitFor({ timeout });
}
