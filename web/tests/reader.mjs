// A whole first day in the browser with the keyboard alone, read only through the page's
// accessibility tree (roles, names, descriptions and the focused node), as a screen reader user
// plays it: a new game, the narration, an event and its choice, two of the day's cards, eating,
// building the garden, the day's end, and 继续 from the menu on the next day; before it, the past
// lives and the settings, whose options say which is chosen. No position on the screen is read or tapped.
import assert from 'node:assert/strict';
import { phoneTest } from './lib.mjs';

const T = 20000;

await phoneTest('web reader', async ({ page, context, url, step }) => {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Accessibility.enable');
  const prop = (n, name) => ((n.properties || []).find((p) => p.name === name) || {}).value;

  // The tree in reading order, without the nodes hidden from assistive technology.
  async function tree() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const out = [];
    const walk = (n, parent) => {
      if (!n) return;
      let here = parent;
      if (!n.ignored) {
        here = { role: n.role && n.role.value, name: (n.name && n.name.value) || '',
                 description: (n.description && n.description.value) || '',
                 focused: !!(prop(n, 'focused') || {}).value, id: n.nodeId, dom: n.backendDOMNodeId, parent,
                 pressed: prop(n, 'pressed') ? String(prop(n, 'pressed').value) : undefined };
        out.push(here);
      }
      for (const c of n.childIds || []) walk(byId.get(c), here);
    };
    walk(nodes.find((n) => !n.parentId), null);
    return out;
  }
  const focused = async () => (await tree()).filter((n) => n.focused && n.role !== 'RootWebArea').pop() || null;
  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  async function until(what, test, timeout = T) {
    const end = Date.now() + timeout;
    for (;;) {
      const got = await test();
      if (got) return got;
      if (Date.now() > end) throw new Error('waited in vain for ' + what);
      await sleep(100);
    }
  }
  const key = async (k) => { await page.keyboard.press(k); await sleep(120); };
  const within = (n, ancestor) => { for (let p = n; p; p = p.parent) if (p === ancestor) return true; return false; };
  // The text under the first node of a role (the journal's log, the toast's status).
  async function textOf(role) {
    const all = await tree();
    const region = all.find((n) => n.role === role);
    return region ? all.filter((n) => n.role === 'StaticText' && within(n, region)).map((n) => n.name).join('\n') : '';
  }
  const named = async (name, role = 'StaticText') => (await tree()).filter((n) => n.role === role && n.name === name).length;
  // The dialog that holds the focus, once one whose name passes the test does.
  const dialog = (what, test = () => true) =>
    until(`the dialog ${what}`, async () => { const f = await focused(); return f && f.role === 'dialog' && test(f.name) ? f : null; });
  // Tab until the button of that name has the focus (waiting for it to appear), then Enter.
  async function press(name) {
    await until(`the button ${name}`, async () => {
      let first = null;
      for (let i = 0; i < 40; ++i) {
        const f = await focused();
        if (f && f.role === 'button' && f.name === name) return true;
        if (f && f.role === 'button' && first === null) first = f.name;
        else if (f && f.role === 'button' && f.name === first) return false;  // once round the ring
        await key('Tab');
      }
      return false;
    });
    await key('Enter');
  }
  // What a screen reader does itself, on a button found by its name: moves its focus there, or
  // presses it (a click on the element).
  const button = async (name) => until(`the button ${name}`, async () =>
    (await tree()).find((n) => n.role === 'button' && n.name === name));
  async function readerFocus(name) { await cdp.send('DOM.focus', { backendNodeId: (await button(name)).dom }); await sleep(150); }
  async function readerClick(name) {
    const { object } = await cdp.send('DOM.resolveNode', { backendNodeId: (await button(name)).dom });
    await cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.click(); }' });
    await sleep(150);
  }
  // An event: from its dialog, Tab into it and press its first choice (the next one when a
  // choice is refused), until the game view's dialog holds the focus again.
  async function playEvent(dayTitle) {
    let played = 0;
    for (let i = 0; i < 30; ++i) {
      const f = await focused();
      if (f && f.role === 'dialog' && f.name === dayTitle) return played;
      if (f && f.role === 'dialog') { await key('Tab'); continue; }
      if (f && f.role === 'button') {
        await key('Enter');
        played += 1;
        const moved = await until('the choice to act', async () => {
          const g = await focused();
          return !g || g.id !== f.id || g.name !== f.name ? 'moved' : null;
        }, 3000).catch(() => null);
        if (!moved) await key('Tab');
        continue;
      }
      await sleep(200);
    }
    throw new Error('the event did not end');
  }
  // A count of the status panel: the number read right after its picture's name.
  async function count(picture) {
    const all = await tree();
    const at = all.findIndex((n) => n.role === 'image' && n.name === picture);
    assert.ok(at >= 0, `the status panel names its ${picture}`);
    const value = all.slice(at + 1).find((n) => n.role === 'StaticText');
    assert.ok(value && /^\d+$/.test(value.name), `a number follows ${picture}: ${value && value.name}`);
    return Number(value.name);
  }

  step('load the page: the menu is a dialog named by its title');
  // Seed 15 deals 拆旧家具 and 五金店 on 阿吉's first board, the material the garden needs below
  // (the same board `holdout --seed 15` deals after docs/screenshots/event.jsonl).
  await page.goto(url + '?seed=15');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  await dialog('of the menu', (n) => n === '坚守');

  step("one focus: the reader's focus moves the game's ring, which Tab then moves on");
  await readerFocus('关于');
  await key('Shift+Tab');
  assert.equal((await focused()).name, '选择剧本', "Shift+Tab goes back from where the reader's focus is");

  step('往昔 is a dialog named by its heading, over a menu left out of the tree');
  await press('往昔');
  await dialog('of the past lives', (n) => n === '往昔');
  assert.equal(await named('新的生活', 'button'), 0, 'the menu under it is out of the tree');
  await key('Escape');
  await dialog('of the menu again', (n) => n === '坚守');

  step('the settings: each option says whether it is the chosen one');
  await press('设置');
  await dialog('of the settings', (n) => n === '设置');
  const switches = async () => Object.fromEntries((await tree())
    .filter((n) => n.role === 'button' && n.pressed !== undefined).map((n) => [n.name, n.pressed]));
  const speeds = ['文字速度：慢', '文字速度：正常', '文字速度：快', '文字速度：立即'];
  const chosen = (on) => Object.fromEntries(speeds.map((n) => [n, String(n === on)]));
  const pick = (all, names) => Object.fromEntries(names.map((n) => [n, all[n]]));
  let now = await switches();
  assert.deepEqual(pick(now, speeds), chosen('文字速度：正常'), 'the default speed is the one pressed');
  assert.deepEqual(pick(now, ['文字大小：正常', '文字大小：大', '减少动态：关', '音乐静音']),
    { '文字大小：正常': 'true', '文字大小：大': 'false', '减少动态：关': 'true', '音乐静音': 'false' });
  assert.equal(now['调高音乐音量'], undefined, 'a volume step is no switch');
  await press('文字速度：快');
  await until('fast pressed instead', async () => JSON.stringify(pick(await switches(), speeds)) === JSON.stringify(chosen('文字速度：快')));
  await press('文字速度：正常');
  await until('normal pressed again', async () => (await switches())['文字速度：正常'] === 'true');
  await key('Escape');
  await dialog('of the menu after the settings', (n) => n === '坚守');

  step('a new game: the survivor selection, a survivor (pressed by the reader), and the confirmation');
  await press('新的生活');
  await dialog('of the survivor selection', (n) => n === '选择幸存者');
  await readerClick('阿吉');
  const survivor = await dialog('of the survivor', (n) => n === '阿吉');
  assert.ok(survivor.description.length > 10, `the survivor's panel describes them: ${survivor.description}`);
  await press('就是我');

  step('the narration: its lines are read in the log, then 跳过');
  await dialog('of the narration', (n) => n === '开场');
  await until('a narration line in the log', async () => (await textOf('log')).includes('收音机'));
  await press('跳过');

  step("the day's first event: its dialog says its title and story, and a choice is played");
  const event = await dialog('of the first event', (n) => n && n !== '第1天' && n !== '开场');
  assert.ok(event.description.length > 10, `the event is described: ${event.description}`);
  assert.equal(await named('吃', 'button'), 0, 'the game view under the event is out of the tree');
  assert.equal(await named('第1天'), 0, 'and so is its status panel');
  assert.ok((await playEvent('第1天')) >= 1, 'a choice was played');

  step('the status panel reads as text');
  const names = (await tree()).map((n) => n.name);
  for (const n of ['第1天', '吃', '喝', '自动吃 已打开', '结束这一天', '修建或升级菜园'])
    assert.ok(names.includes(n), `the game view reads "${n}"`);
  assert.ok(names.some((n) => /^\d+点$/.test(n)), 'the hour reads as text');
  const food = await count('食物');
  for (const p of ['水', '药', '材料', '绷带']) await count(p);

  step("two of the day's cards, for the garden's material");
  for (const card of ['拆旧家具', '五金店']) {
    await press(card);
    await dialog(`of ${card}`, (n) => n === card);
    await playEvent('第1天');
  }
  assert.ok((await count('材料')) >= 5, 'enough material for the garden');

  step('eat');
  await press('吃');
  await until('one food fewer', async () => (await count('食物')) === food - 1);

  step('build the garden');
  const unbuilt = await named('未修建');
  await press('修建或升级菜园');
  const build = await dialog('of the garden', (n) => n === '修建');
  assert.ok(build.description.includes('土豆'), `the panel says what is built: ${build.description}`);
  const costs = (await tree()).filter((n) => n.role === 'image' && /^(材料|时间) 减少\d+$/.test(n.name)).map((n) => n.name);
  assert.equal(costs.length, 2, `the costs are read by what they are: ${costs}`);
  const bare = (await tree()).filter((n) => /^\*\d+$/.test(n.name)).map((n) => n.name);
  assert.deepEqual(bare, [], 'and not as their bare counts');
  await key('Tab');
  const confirm = await focused();
  assert.equal(confirm && confirm.role, 'button');
  assert.equal(confirm.name, '修建', 'Tab from the dialog goes to its first control');
  await key('Enter');
  await dialog('of the game view after building', (n) => n === '第1天');
  await until('the garden built', async () => (await named('未修建')) === unbuilt - 1);

  step('end the day: the next one begins');
  await press('结束这一天');
  await until('day 2 in the game view', async () => (await named('第2天')) > 0);
  await until('the save announced', async () => (await textOf('status')).includes('已自动保存'));

  step('continue: the menu from the exit panel, then 继续');
  const f = await dialog('of the next day or its event');
  if (f.name !== '第2天') await playEvent('第2天');
  await press('菜单');
  const exit = await dialog('of the exit panel', (n) => n === '菜单');
  assert.ok(exit.description.includes('主菜单'), `the exit panel asks: ${exit.description}`);
  await press('离开');
  await dialog('of the menu', (n) => n === '坚守');
  await press('继续');
  const again = await dialog('of the day continued', (n) => n !== '坚守');
  if (again.name !== '第2天') await playEvent('第2天');
  await until('day 2 again', async () => (await named('第2天')) > 0);
});
