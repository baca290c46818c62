// The page as an installed app, served from a sub-folder of a static host: its manifest and icons
// are what a phone's home screen needs, its service worker takes it over on the first visit, and
// with the network gone a reload opens the menu and the game saved before goes on.
import assert from 'node:assert/strict';
import { controls, phoneTest, playOpenEvent, startNewGame, untilControlled } from './lib.mjs';

const T = 20000;

await phoneTest('web offline', async ({ page, context, url, step }) => {
  const { label, tap, tapText } = controls(page, T);
  const responses = [];
  page.on('response', (r) => responses.push(r));

  step('the first visit, from a sub-folder of the host');
  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await page.evaluate(() => { window.__sameDocument = true; });
  const worker = await untilControlled(page, T);
  assert.equal(worker, url + 'sw.js', 'the worker of the page\'s own folder controls it');
  assert.ok(await page.evaluate(() => window.__sameDocument), 'taking the page over did not reload it');
  const firstLoad = responses.map((r) => r.url());
  assert.ok(firstLoad.every((u) => u.startsWith(url)), 'every file comes from the page\'s folder: ' + firstLoad.join(' '));

  step('the manifest: names, portrait, standalone, the paper\'s colours');
  const manifest = await page.evaluate(async () => {
    const href = document.querySelector('link[rel="manifest"]').href;
    const r = await fetch(href);
    return { href, type: r.headers.get('content-type'), json: await r.json(),
             theme: document.querySelector('meta[name="theme-color"]').content };
  });
  assert.equal(manifest.type, 'application/manifest+json');
  const m = manifest.json;
  assert.equal(m.name, '坚守 Holdout');
  assert.equal(m.short_name, '坚守');
  assert.equal(m.display, 'standalone');
  assert.equal(m.orientation, 'portrait');
  assert.equal(new URL(m.start_url, manifest.href).href, url, 'the app starts at the page\'s folder');
  assert.equal(new URL(m.scope, manifest.href).href, url);
  assert.match(m.theme_color, /^#[0-9a-f]{6}$/);
  assert.equal(m.background_color, m.theme_color);
  assert.equal(manifest.theme, m.theme_color, 'the page\'s own theme colour is the manifest\'s');

  step('the icons: PNGs of the sizes they claim; the maskable one is opaque to its corners');
  const icons = await page.evaluate(async ([list, base]) => Promise.all(list.map(async (icon) => {
    const r = await fetch(new URL(icon.src, base));
    const bitmap = await createImageBitmap(await r.blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const corner = g.getImageData(0, 0, 1, 1).data[3];
    const middle = g.getImageData(bitmap.width / 2, bitmap.height / 2, 1, 1).data[3];
    return { ...icon, type: r.headers.get('content-type'), got: `${bitmap.width}x${bitmap.height}`, corner, middle };
  })), [m.icons, manifest.href]);
  for (const icon of icons) {
    assert.equal(icon.type, 'image/png', icon.src);
    assert.equal(icon.got, icon.sizes, icon.src);
    assert.equal(icon.middle, 255, `${icon.src} is drawn`);
  }
  const any = icons.filter((i) => i.purpose === 'any').map((i) => i.sizes).sort();
  assert.deepEqual(any, ['192x192', '512x512']);
  const maskable = icons.filter((i) => i.purpose === 'maskable');
  assert.equal(maskable.length, 1);
  assert.equal(maskable[0].corner, 255, 'a home screen may cut the maskable icon anywhere');

  step("the browser's own checks: the manifest parses and the page can be installed");
  const cdp = await context.newCDPSession(page);
  const parsed = await cdp.send('Page.getAppManifest');
  assert.deepEqual(parsed.errors, [], 'the manifest parses cleanly');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'no reason the page could not be installed');

  step('the worker keeps every file the page fetched, in one cache of this version');
  const kept = await page.evaluate(async (files) => {
    const keys = await caches.keys();
    const cache = await caches.open(keys[0]);
    const missing = [];
    // The page's folder (under any query) is answered with the kept index.html.
    for (const f of files.map((u) => u.replace(/\/(\?.*)?$/, '/index.html')))
      if (!(await cache.match(f))) missing.push(f);
    return { keys, missing };
  }, firstLoad);
  assert.equal(kept.keys.length, 1, 'one cache: ' + kept.keys.join(', '));
  assert.ok(kept.keys[0].startsWith('holdout ' + url), kept.keys[0]);
  assert.deepEqual(kept.missing, [], 'files the page used that the worker does not keep');

  step('a day played and saved, online');
  await startNewGame(page, T);
  assert.equal((await playOpenEvent(page, tap, T)).open, 0, "the day's first event was played");
  await tapText('结束这一天');
  await label('第2天').waitFor({ timeout: T });
  await page.waitForFunction(() => document.getElementById('live-toast').innerText.includes('已自动保存'), null, { timeout: T });

  step('offline: a reload opens the menu, and the saved game continues on day 2');
  await context.setOffline(true);
  responses.length = 0;
  await page.reload();
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await label('继续').waitFor({ timeout: T });
  await tapText('继续');
  await page.waitForFunction(() => {
    const d = document.querySelector('#stage [data-name="Status"] > [data-name="Day"]');
    return d && d.getClientRects().length && d.innerText.trim() === '第2天';
  }, null, { timeout: T });
  const network = responses.filter((r) => !r.fromServiceWorker()).map((r) => r.url());
  assert.deepEqual(network, [], 'nothing reached for the network');
  for (const f of ['', 'holdout.js', 'holdout.wasm', 'holdout.data'])
    assert.ok(responses.some((r) => r.url().split('?')[0] === url + f), `${url + f} came from the worker`);
  await context.setOffline(false);
}, { prefix: 'games/holdout/', profile: true });
