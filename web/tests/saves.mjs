// A saved game moves between the desktop and the browser as one file: the desktop's `holdout save
// export` is imported in the browser's about view and continued there; the browser's export (a
// download) is imported by `holdout save import` and continued by the desktop game.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { controls, launch, phone, playOpenEvent, serve } from './lib.mjs';

const T = 20000;
const repo = resolve(fileURLToPath(import.meta.url), '../../..');
const holdout = process.env.HOLDOUT_BIN || join(repo, 'build-test/holdout');
if (!existsSync(holdout)) {
  console.log(`web saves: skipped (no desktop build at ${holdout}; HOLDOUT_BIN names another)`);
  process.exit(0);
}
const assets = join(repo, 'assets');
const dir = mkdtempSync(join(tmpdir(), 'holdout-web-saves-'));
const step = (s) => console.log('web saves: ' + s);

// The desktop game under the driver: one command a line, the answers back.
function drive(prefs, cmds) {
  const out = execFileSync(holdout, ['--headless', '--driver', '--assets', assets, '--prefs', prefs, '--seed', '3'],
    { input: cmds.map((c) => JSON.stringify(c)).join('\n') + '\n' }).toString();
  const answers = out.trim().split('\n').map((l) => JSON.parse(l));
  answers.forEach((a, i) => assert.ok(a.ok, `driver: ${JSON.stringify(cmds[i])}: ${JSON.stringify(a)}`));
  return answers;
}
const save = (op, file, prefs) => execFileSync(holdout, ['save', op, file, '--prefs', prefs, '--assets', assets]).toString();
const call = (target, method, args = []) => ({ cmd: 'call', target, method, args });
const fileOf = (path) => JSON.parse(readFileSync(path, 'utf8'));

const server = await serve();
const browser = await launch();
let failed = false;
try {
  step('a desktop game on day 3, its trap halfway to a catch, exported');
  const desk = join(dir, 'desk.db');
  drive(desk, [
    call({ component: 'MenuController' }, 'SelectPlayer', [1]),
    call({ component: 'PlayerItem', index: 0 }, 'Click'),
    call({ component: 'PlayerPanel' }, 'Confirm'),
    { cmd: 'advance', seconds: 0.5 },
    call({ component: 'GuideController' }, 'EnterGame'),
    { cmd: 'advance', seconds: 2.2 },
    { cmd: 'set', target: { component: 'OverDay' }, fields: { sickPro: 0 } },
    call({ component: 'OverDay' }, 'OverThisDay'), { cmd: 'advance', seconds: 4.5 },
    call({ component: 'OverDay' }, 'OverThisDay'), { cmd: 'advance', seconds: 4.5 },
    { cmd: 'set', target: { component: 'Trap' }, fields: { probability: 35 } },
    call({ tag: 'Canvas', component: 'SaveAndReload' }, 'SaveData'),
  ]);
  const deskFile = join(dir, 'from-desktop.json');
  save('export', deskFile, desk);
  const fromDesk = fileOf(deskFile);
  assert.equal(fromDesk.data.day, 3);
  assert.equal(fromDesk.dataExtra.trapProbability, 35);

  const context = await browser.newContext({ ...phone, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  const { tap, tapText } = controls(page, T);
  const toast = (text) => page.waitForFunction((t) => document.getElementById('live-toast').innerText.includes(t), text,
    { timeout: T });
  const day = () => page.waitForFunction(() => {
    const d = document.querySelector('#stage [data-name="Status"] > [data-name="Day"]');
    return d && d.getClientRects().length && d.innerText.trim();
  }, null, { timeout: T }).then((h) => h.jsonValue());
  // Back to the menu as a player who closes the page and opens it again.
  async function reopen() {
    await page.reload();
    await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  }
  // The about view's export, as the download the browser makes of it.
  async function exportFromBrowser(name) {
    await tapText('关于');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: T }), tapText('导出存档')]);
    assert.equal(download.suggestedFilename(), 'holdout-save.json');
    const path = join(dir, name);
    await download.saveAs(path);
    await tapText('返回');
    return fileOf(path);
  }

  step('the browser imports it through the file picker and continues day 3');
  await page.goto(server.url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await tapText('关于');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: T }), tapText('导入存档')]);
  await chooser.setFiles(deskFile);
  await toast('已导入第3天的存档');
  await tapText('返回');
  await tapText('继续');
  assert.equal(await day(), '第3天', 'the desktop game goes on in the browser');
  await reopen();
  const same = await exportFromBrowser('same.json');
  assert.deepEqual(same.data, fromDesk.data, 'the browser holds the very save the desktop wrote');
  assert.deepEqual(same.dataExtra, fromDesk.dataExtra);

  step('the browser plays day 3 to its end and exports day 4');
  await tapText('继续');
  // The day's first event opens a few frames after the tap.
  await page.locator('#stage [data-name="ChoicePanel"] [data-name="ChoiceButton"]').filter({ visible: true }).first()
    .waitFor({ timeout: T });
  assert.equal((await playOpenEvent(page, tap, T)).open, 0, "the day's first event was played");
  await tapText('结束这一天');
  await toast('已自动保存');
  assert.equal(await day(), '第4天');
  await reopen();
  const browserFile = join(dir, 'from-browser.json');
  const fromBrowser = await exportFromBrowser('from-browser.json');
  assert.equal(fromBrowser.data.day, 4);
  assert.equal(fromBrowser.dataExtra.trapProbability, 35, 'the trap kept its chance in the browser');

  step('the desktop imports the download and continues day 4');
  const desk2 = join(dir, 'desk2.db');
  save('import', browserFile, desk2);
  const [, state] = drive(desk2, [call({ component: 'MenuController' }, 'ConinueGame'), { cmd: 'state' }]);
  assert.equal(state.state.survivor.day, 4, 'the browser game goes on on the desktop');
  assert.deepEqual(state.state.board.cards.map((c) => c.eventId), fromBrowser.data.events);
  const [trap] = drive(desk2, [call({ component: 'MenuController' }, 'ConinueGame'),
    { cmd: 'get', target: { component: 'Trap' } }]).slice(1);
  assert.equal(trap.fields.probability, 35);
  save('export', join(dir, 'back.json'), desk2);
  assert.deepEqual(fileOf(join(dir, 'back.json')), fromBrowser, 'the same game, both ways');

  assert.deepEqual(problems, [], 'no errors on the page');
  step('passed');
} catch (e) {
  failed = true;
  console.error('web saves: FAILED: ' + (e && e.stack ? e.stack : e));
} finally {
  await browser.close();
  await server.close();
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
