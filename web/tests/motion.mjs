// The browser's prefers-reduced-motion reaches the game: the settings offer 系统 (follow the system),
// and with it picked the menu's title stops floating while the browser asks for less motion and
// floats again when it no longer does, without a reload.
import assert from 'node:assert/strict';
import { controls, phoneTest } from './lib.mjs';

const T = 20000;

await phoneTest('web motion', async ({ page, url, step }) => {
  const { tapText } = controls(page, T);
  const frames = (n) => page.evaluate((k) => new Promise((ok) => {
    const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : ok());
    next(k);
  }), n);
  // The title's place over a second, sampled every few frames.
  async function titleTops() {
    const tops = [];
    for (let i = 0; i < 8; ++i) {
      tops.push(await page.evaluate(() => document.querySelector('#stage [data-name="MenuView"] > [data-name="Title"]').style.top));
      await frames(8);
    }
    return new Set(tops).size;
  }

  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  assert.ok((await titleTops()) > 1, 'the title floats');

  step('the settings offer the system choice, and it is picked');
  await tapText('设置');
  await tapText('系统');
  await tapText('返回');
  assert.ok((await titleTops()) > 1, 'the browser asks for nothing: the title still floats');

  step('the browser asks for reduced motion: the title rests');
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await frames(4);
  assert.equal(await titleTops(), 1, 'the title rests');

  step('and no longer does: the title floats again');
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await frames(4);
  assert.ok((await titleTops()) > 1, 'the title floats again');
});
