// A new version of the page on the host: the player in the middle of a day sees nothing of it;
// back on the menu a notice offers it, the page waits for the player's tap, and the tap reloads
// into the new version with the old one's files gone.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { controls, phoneTest, playOpenEvent, root, startNewGame, untilControlled } from './lib.mjs';

const T = 20000;
const repo = resolve(fileURLToPath(import.meta.url), '../../..');
// A copy of the built page that the test can publish a new version into.
const site = mkdtempSync(join(tmpdir(), 'holdout-web-update-'));
cpSync(root, site, { recursive: true, filter: (f) => !/\/(CMakeFiles|pack|json-include)$/.test(f) });
process.on('exit', () => rmSync(site, { recursive: true, force: true }));
const version = () => /const VERSION = '([0-9a-f]+)'/.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1];

await phoneTest('web update', async ({ page, url, step }) => {
  const { label, tap, tapText } = controls(page, T);
  const notice = page.locator('#update');
  const cacheNames = () => page.evaluate(() => caches.keys());
  // A refresh of the notice runs every 0.4 s: after this long a notice that were to show would show.
  const settle = () => page.waitForTimeout(1500);

  step('the first version, installed');
  await page.goto(url);
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await untilControlled(page, T);
  const first = version();
  assert.deepEqual(await cacheNames(), [`holdout ${url} ${first}`]);
  await page.evaluate(() => { window.__sameDocument = true; });

  step('in the middle of a day, a new version is published and found');
  await startNewGame(page, T);
  assert.equal((await playOpenEvent(page, tap, T)).open, 0, "the day's first event was played");
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  writeFileSync(join(site, 'index.html'), html.replace('<title>', '<!-- the next version --><title>'));
  execFileSync('sh', [join(repo, 'web/stage-app.sh'), join(repo, 'web/app'), join(repo, 'assets/Sprites/ui/icon.svg'), site]);
  const next = version();
  assert.notEqual(next, first, 'a changed file makes a new version');
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, null,
    { timeout: T, polling: 100 });
  await settle();
  assert.equal(await notice.isVisible(), false, 'no notice during a day');
  assert.ok(await page.evaluate(() => window.__sameDocument), 'the day goes on in the same page');

  step('back on the menu the notice shows, and the page waits for the tap');
  await tapText('菜单');
  await tapText('离开');
  await notice.waitFor({ state: 'visible', timeout: T });
  assert.equal((await notice.innerText()).trim(), '有新版本，点此更新');
  if (process.env.HOLDOUT_WEB_SHOTS) await page.screenshot({ path: join(process.env.HOLDOUT_WEB_SHOTS, 'web-update.png') });
  await settle();
  assert.ok(await page.evaluate(() => window.__sameDocument), 'no reload before the tap');
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller.scriptURL), url + 'sw.js');
  assert.deepEqual(await cacheNames(), [`holdout ${url} ${first}`, `holdout ${url} ${next}`],
    'the old version still serves the open page');

  step('a tap on the notice reloads into the new version; the old files are gone');
  await Promise.all([page.waitForEvent('load', { timeout: T }), notice.tap()]);
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  assert.equal(await page.evaluate(() => window.__sameDocument), undefined, 'the page was reloaded');
  assert.ok((await page.content()).includes('the next version'), 'the new page is served');
  assert.deepEqual(await cacheNames(), [`holdout ${url} ${next}`]);
  await label('新的生活').waitFor({ timeout: T });
  await settle();
  assert.equal(await notice.isVisible(), false, 'nothing newer is waiting');
}, { dir: site });
