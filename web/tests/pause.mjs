// Sound and time in the page on a phone: the volume settings reach each source's Web Audio gain (the
// element itself stays at full volume, which mobile browsers would ignore anyway), and a hidden page
// stops time and the music, both going on from where they were once it shows again.
import assert from 'node:assert/strict';
import { controls, phoneTest } from './lib.mjs';

const T = 20000;

await phoneTest('web pause and volume', async ({ page, url, step }) => {
  const { tapText, named } = controls(page, T);
  const menuMusic = () => page.evaluate(() => (window.__holdoutAudio ? window.__holdoutAudio() : [])
    .find((a) => /Music\/menu\.ogg$/.test(a.url)));
  const near = (a, b) => Math.abs(a - b) < 1e-3;

  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });

  step('the first tap lets the menu music sound, through a gain node at its designed 0.6');
  await tapText('设置');
  await page.waitForFunction(() => {
    const m = (window.__holdoutAudio ? window.__holdoutAudio() : []).find((a) => /Music\/menu\.ogg$/.test(a.url));
    return m && m.playing && m.time > 0;
  }, null, { timeout: T, polling: 50 });
  let music = await menuMusic();
  assert.ok(near(music.gain, 0.6), `menu music gain ${music.gain}`);
  assert.equal(music.elementVolume, 1, 'the element plays at full volume; the gain sets what is heard');

  step('the music volume setting moves the gain at once: 70 %, muted, raised again to 80 %');
  const down = named('SettingsView').locator('[data-name="Music"] > [data-name="Down"]');
  const mute = named('SettingsView').locator('[data-name="Music"] > [data-name="Mute"]');
  const up = named('SettingsView').locator('[data-name="Music"] > [data-name="Up"]');
  const { tap } = controls(page, T);
  for (let i = 0; i < 3; ++i) await tap(down);
  await page.waitForFunction(() => window.__holdoutAudio().some((a) => /menu/.test(a.url) && Math.abs(a.gain - 0.42) < 1e-3),
    null, { timeout: T, polling: 50 });
  await tap(mute);
  await page.waitForFunction(() => window.__holdoutAudio().some((a) => /menu/.test(a.url) && a.gain === 0), null,
    { timeout: T, polling: 50 });
  await tap(up);  // raising a muted channel unmutes it
  await page.waitForFunction(() => window.__holdoutAudio().some((a) => /menu/.test(a.url) && Math.abs(a.gain - 0.48) < 1e-3),
    null, { timeout: T, polling: 50 });
  assert.equal((await menuMusic()).elementVolume, 1, 'never through the element');

  step('hidden, the game pauses: the music holds and nothing on the menu moves');
  await tapText('返回');
  const title = page.locator('#stage [data-name="MenuView"] > [data-name="Title"]');
  const titleAt = () => title.evaluate((e) => e.getBoundingClientRect().top);
  await page.waitForFunction(() => window.__holdoutAnimations() > 0, null, { timeout: T, polling: 50 });
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  assert.equal(await page.evaluate(() => window.__holdoutPaused()), true, 'paused while hidden');
  music = await menuMusic();
  assert.equal(music.playing, false, 'the music element is paused');
  const heldAt = music.time, titleHeld = await titleAt();
  await page.waitForTimeout(1200);
  music = await menuMusic();
  assert.equal(music.time, heldAt, 'the music did not go on');
  assert.equal(await titleAt(), titleHeld, 'the bobbing title stood still');

  step('shown again, both go on from where they were');
  await setHidden(false);
  assert.equal(await page.evaluate(() => window.__holdoutPaused()), false);
  await page.waitForFunction((t) => {
    const m = window.__holdoutAudio().find((a) => /Music\/menu\.ogg$/.test(a.url));
    return m.playing && m.time > t;
  }, heldAt, { timeout: T, polling: 50 });
  music = await menuMusic();
  assert.ok(music.time - heldAt < 1, `the music went on from ${heldAt.toFixed(2)} s (now ${music.time.toFixed(2)} s), not from the start nor past the time away`);
  await page.waitForFunction((y) => {
    const t = document.querySelector('#stage [data-name="MenuView"] > [data-name="Title"]');
    return t.getBoundingClientRect().top !== y;
  }, titleHeld, { timeout: T, polling: 50 });
  step(`music held at ${heldAt.toFixed(2)} s through 1.2 s hidden, then went on`);
});
