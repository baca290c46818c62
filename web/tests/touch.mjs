// Touch on a 390x844 phone in Debian's chromium: 简介 on story 2 shows its description instead of
// starting the story, a tapped button returns to its size, and the mouse still hovers.
import assert from 'node:assert/strict';
import { phoneTest } from './lib.mjs';

const T = 20000;

await phoneTest('web touch', async ({ page, url, step }) => {
  // Objects get their element when first shown; one never shown has none.
  const css = (path) => '#stage ' + path.split('/').map((n) => `[data-name="${n}"]`).join(' > ');
  const el = (path) => page.locator(css(path));
  const shown = (path) => page.evaluate((s) => {
    const e = document.querySelector(s);
    return !!e && e.getClientRects().length > 0;
  }, css(path));
  const scaled = (path) => page.evaluate((s) => document.querySelector(s).style.transform, css(path));

  // The centre of an element once a finger there would reach its control (the game's own hit test).
  async function centre(path) {
    const handle = await el(path).elementHandle({ timeout: T });
    const at = await page.waitForFunction((e) => {
      const r = e.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      const c = r.width > 0 && window.__holdoutControlAt(x, y);
      return c && (c === e || e.contains(c)) ? [x, y] : false;
    }, handle, { timeout: T, polling: 50 });
    return at.jsonValue();
  }
  async function touch(path) {
    const [x, y] = await centre(path);
    await page.touchscreen.tap(x, y);
    // A frame for the tap to land, and one for the page to show it.
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  }

  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });

  await touch('Canvas/MenuView/Stories');
  assert.ok(await shown('Canvas/StorySelect'), 'the story selection opened');

  step('简介 on story 2 shows its description');
  await touch('Canvas/StorySelect/Card2/About');
  assert.ok(await shown('Canvas/StorySelect/DisplayPnael'), 'story 2 description shows');
  assert.ok(await shown('Canvas/StorySelect'), 'the selection stays');
  assert.equal(await shown('Canvas/PlayerSelect'), false, 'story 2 did not start');
  for (const p of ['Canvas/StorySelect/Card2', 'Canvas/StorySelect/Card2/About'])
    assert.equal(await scaled(p), '', `${p} keeps its size`);

  step('a tapped button returns to its size');
  const content = () => page.evaluate((s) => document.querySelector(s).innerText, css('Canvas/StorySelect/DisplayPnael/Content'));
  const first = await content();
  await touch('Canvas/StorySelect/DisplayPnael/Next');
  assert.notEqual(await content(), first, '下一页 turned the page');
  assert.equal(await scaled('Canvas/StorySelect/DisplayPnael/Next'), '', 'the tapped 下一页 keeps its size');

  step('the mouse still hovers');
  const [x, y] = await centre('Canvas/StorySelect/Card1');
  await page.mouse.move(x, y);
  await page.waitForFunction((s) => /scale\(1\.2/.test(document.querySelector(s).style.transform),
    css('Canvas/StorySelect/Card1'), { timeout: T, polling: 50 });
});
