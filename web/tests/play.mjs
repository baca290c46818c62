// Plays the web page on a phone-sized touch screen in Debian's chromium: a new game, a choice, a day's end,
// then a reload that continues the saved game on the same day. Taps go to the screen as a finger's would.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { controls, phoneTest, playOpenEvent, root } from './lib.mjs';

const shotDir = process.env.HOLDOUT_WEB_SHOTS || join(root, 'shots');
const docShot = process.env.HOLDOUT_WEB_DOC_SHOT;  // also write the event panel there (docs/screenshots)
const T = 20000;

await phoneTest('web', async ({ page, context, url, step }) => {
  const { label, named, tap, tapText } = controls(page, T);
  // A still screen for a screenshot: no animation running (a few seconds at most).
  async function still() {
    await page.waitForFunction(() => window.__holdoutAnimations() === 0, null, { timeout: 2500, polling: 50 })
      .catch(() => step('(animations still running; taking the picture anyway)'));
  }

  // Distinct colours of a screenshot, counted by the browser itself from the PNG.
  async function colours(png) {
    const probe = await context.newPage();
    const n = await probe.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    }, png.toString('base64'));
    await probe.close();
    return n;
  }
  async function shot(name, extra) {
    await page.waitForFunction(() => [...document.images].every((i) => i.complete), null, { timeout: T });
    const png = await page.screenshot();
    mkdirSync(shotDir, { recursive: true });
    writeFileSync(join(shotDir, name), png);
    if (extra) {
      mkdirSync(dirname(extra), { recursive: true });
      writeFileSync(extra, png);
    }
    const n = await colours(png);
    step(`${name}: ${n} colours`);
    assert.ok(n >= 200, `${name} looks blank: only ${n} distinct colours`);
  }

  // Every play() of an audio element, and whether the browser let it sound.
  await context.addInitScript(() => {
    window.__plays = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      const entry = { src: this.src, ok: null };
      window.__plays.push(entry);
      const p = play.call(this);
      p.then(() => { entry.ok = true; }, () => { entry.ok = false; });
      return p;
    };
  });

  step('load the page');
  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await label('新的生活').waitFor({ timeout: T });
  const live = await page.evaluate(() => ['live-journal', 'live-toast'].map((id) => document.getElementById(id).getAttribute('aria-live')));
  assert.deepEqual(live, ['polite', 'polite'], 'the journal and the toast are polite live regions');
  await shot('web-menu.png');

  step('one seed gives the same numbers as on the desktop');
  const draws = await page.evaluate(() => [...Array(8).keys()].map((i) => window.__holdoutRandomDraw(1, 0, 100, i)));
  assert.deepEqual(draws, [28, 62, 30, 46, 84, 9, 28, 65], 'seeded draws in the browser');

  step('the canvas takes the shape of the page: a phone has no bars, and past the limits the background fills them');
  // [width, height, the canvas's height, whether the canvas fills the page]: phones upright, a phone
  // turned, a desktop window; the last one is the phone the game is played on below.
  for (const [w, h, canvas, fills] of [[360, 640, 1280, true], [430, 932, 1561, true], [844, 390, 1152, false],
                                       [1280, 800, 1152, false], [390, 844, 1558, true]]) {
    await page.setViewportSize({ width: w, height: h });
    const got = await page.waitForFunction(([w, h, canvas, fills]) => {
      const stage = document.getElementById('stage');
      const r = stage.getBoundingClientRect();
      const bg = document.querySelector('#stage [data-name="MenuView"] > .g');
      if (!bg || parseFloat(stage.style.height) !== canvas) return false;
      const b = bg.getBoundingClientRect();
      const near = (a, c) => Math.abs(a - c) < 1;
      const covers = b.left <= 0.5 && b.top <= 0.5 && b.right >= w - 0.5 && b.bottom >= h - 0.5;
      const placed = fills ? near(r.left, 0) && near(r.top, 0) && near(r.width, w) && near(r.height, h)
                           : near(r.top, 0) && near(r.height, h) && near(r.left, w - r.right);
      return placed && covers ? [r.width, r.height] : false;
    }, [w, h, canvas, fills], { timeout: T }).then((v) => v.jsonValue());
    step(`${w}x${h}: a 720x${canvas} canvas drawn ${got[0].toFixed(1)}x${got[1].toFixed(1)}`);
    if (w === 360 || w === 844) await shot(`web-menu-${w}x${h}.png`);
  }
  // The bobbing title kept to its anchor through every change of shape: 150 to 160 units below the top.
  const titleTop = await page.evaluate(() => {
    const s = document.getElementById('stage').getBoundingClientRect();
    const t = document.querySelector('#stage [data-name="MenuView"] > [data-name="Title"]').getBoundingClientRect();
    return (t.top - s.top) / (s.width / 720);
  });
  assert.ok(titleTop >= 148 && titleTop <= 162, `the menu's title sits ${titleTop.toFixed(1)} below the top`);

  step("Tab: the game's ring shows, drawn by the game, on the element that has the page's focus");
  await page.keyboard.press('Tab');
  const ring = await page.waitForFunction(() => {
    const el = document.querySelector('#stage .o.focus');
    if (!el) return false;
    const s = getComputedStyle(el);
    const owns = document.activeElement === el || el.contains(document.activeElement);
    return [s.outlineStyle, s.outlineColor, owns];
  }, null, { timeout: T }).then((h) => h.jsonValue());
  assert.deepEqual(ring, ['solid', 'rgb(164, 22, 26)', true], 'the red ring on the focused control');

  step('story titles: broken as the engine breaks them, in a real bold face');
  await tapText('选择剧本');
  const titles = named('StorySelect').locator('[data-name="Title"] .t > div');
  await titles.first().waitFor({ timeout: T });
  assert.deepEqual(await titles.evaluateAll((els) => els.map((e) => e.innerText)),
    ['剧本一：坚守', '剧本二：良心', '剧本三：\n围城之后'], 'titles keep their words and never end on a lone character');
  const overflow = await titles.evaluateAll((els) => els.filter((e) => {
    const range = document.createRange();
    range.selectNodeContents(e);
    const box = e.parentElement.getBoundingClientRect();
    return [...range.getClientRects()].some((line) => line.left < box.left - 1 || line.right > box.right + 1);
  }).map((e) => e.innerText));
  assert.deepEqual(overflow, [], 'every line of a title fits its box');
  const cdp = await context.newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root: doc } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: doc.nodeId, selector: '#stage [data-name="StorySelect"] [data-name="Title"] .t > div' });
  for (const nodeId of nodeIds) {
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    assert.ok(fonts.length && fonts.every((f) => /Bold/.test(f.postScriptName)),
      'bold titles are drawn with a bold face, not thickened strokes: ' + JSON.stringify(fonts));
  }
  await cdp.detach();

  step('back: Escape on the story selection, 返回 on the survivor selection');
  await named('StorySelect').locator('[data-name="Back"]').waitFor({ timeout: T });
  await page.keyboard.press('Escape');
  await label('新的生活').waitFor({ timeout: T });
  await tapText('新的生活');
  await tapText('返回');
  await label('新的生活').waitFor({ timeout: T });

  step('start a new game');
  await tapText('新的生活');
  await tapText('阿吉');
  await tapText('就是我');
  // The menu music, held back by the browser until the first tap, sounds now.
  await page.waitForFunction(() => window.__plays.some((p) => p.ok && /Music\/menu\.ogg$/.test(p.src)), null, { timeout: T });
  step('skip the narration');
  await tapText('跳过');

  await page.waitForFunction(() => window.__plays.some((p) => p.ok && /Music\/game\.ogg$/.test(p.src)), null, { timeout: T });
  step('the first event');
  const choices = named('ChoicePanel').locator('[data-name="ChoiceButton"]');
  await choices.first().waitFor({ timeout: T });
  await still();
  const title = await named('ChoicePanel').locator('[data-name="Title"]').innerText();
  assert.ok(title.trim().length > 0, 'the event panel has a title');
  await shot('web-event.png', docShot);

  step('play a choice');
  const { played, open } = await playOpenEvent(page, tap, T);
  assert.ok(played > 0, 'a choice was played');
  assert.equal(open, 0, 'the event panels closed');

  step('end the day');
  await tapText('结束这一天');
  await label('第2天').waitFor({ timeout: T });
  await page.waitForFunction(() => document.getElementById('live-toast').innerText.includes('已自动保存'), null, { timeout: T });
  const journal = await page.locator('#live-journal p').count();
  assert.ok(journal > 0, 'the journal line was announced');
  const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('holdout:prefs') || '{}'));
  assert.ok(saved.data && JSON.parse(saved.data).day === 2, 'the game saved itself to localStorage');
  assert.ok(saved.dataExtra && JSON.parse(saved.dataExtra).repeatRecordIds, 'with its companion, in the same item');

  const day = () => page.waitForFunction(() => {
    const d = document.querySelector('#stage [data-name="Status"] > [data-name="Day"]');
    return d && d.getClientRects().length && d.innerText.trim();
  }, null, { timeout: T }).then((h) => h.jsonValue());
  assert.equal(await day(), '第2天', 'the status panel shows day 2');

  step('reload and continue');
  await page.reload();
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await tapText('继续');
  await label('第2天').waitFor({ timeout: T });
  assert.equal(await day(), '第2天', 'the saved game continues on day 2');
});
