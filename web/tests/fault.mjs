// A table the game cannot play: the page's package is served with survivor 1's id spoilt (the same
// length, so every file keeps its place in the package). The menu may show first, since the tables
// are checked once it is painted, but then the game stops with the checker's message in the stage:
// no element of the scene is left, and a tap reaches nothing.
import assert from 'node:assert/strict';
import { phoneTest } from './lib.mjs';

const timeout = 20000;
await phoneTest('fault', async ({ page, url, step }) => {
  let spoilt = false;
  await page.route('**/holdout.data', async (route) => {
    const body = Buffer.from(await (await route.fetch()).body());
    const row = Buffer.from('\n1,阿吉,');
    const at = body.indexOf(row);
    assert.ok(at >= 0, 'the package holds survivor 1');
    body[at + 1] = 'x'.charCodeAt(0);
    spoilt = true;
    await route.fulfill({ status: 200, contentType: 'application/octet-stream', body });
  });
  await page.goto(url);
  const failure = page.locator('#stage #failure[role="alert"]');
  await failure.waitFor({ timeout });
  assert.ok(spoilt, 'the package was served spoilt');
  const text = await failure.innerText();
  step('shown: ' + text.replace(/\n/g, ' | '));
  assert.match(text, /^坚守 could not start:\n/);
  assert.match(text, /assets\/Data\/player\.csv:4:1: /);
  assert.equal(await page.locator('#stage .o').count(), 0, 'no element of the scene is left');
  // The frames have stopped: nothing comes back, and a tap where the menu's buttons were does nothing.
  await page.touchscreen.tap(195, 600);
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#stage .o').count(), 0, 'the scene stays gone');
  assert.equal(await failure.innerText(), text);
});
