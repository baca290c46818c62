// The browser's screen tour: the game's screens on phone-sized touch screens in chromium, checking
// that a tapped control goes back to its size, that nothing is cut off by the window's edges, and
// that axe finds no serious or critical accessibility fault on any screen.
// Problems are compared with web/tests/tour-known.txt as `holdout tour` does with its own list:
// a new problem fails, and so does a listed one that no longer occurs.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { AxeBuilder } from '@axe-core/playwright';
import { launch, root, serve } from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const knownFile = join(here, 'tour-known.txt');
const shotDir = process.env.HOLDOUT_WEB_SHOTS || join(root, 'shots');
const T = 8000;
const sizes = [[390, 844], [360, 640]];
// HOLDOUT_WEB_TOUR_LANG=en tours the page in a browser whose language is English: the same steps (a
// label is found by its Chinese too, `data-source`), the problems under "en-WxH" in the known list.
const lang = process.env.HOLDOUT_WEB_TOUR_LANG || 'zh';
const sizeName = (size) => (lang === 'zh' ? size : `${lang}-${size}`);

// A saved game to start a chapter from (what the game writes at the start of a day).
const save = (over) => JSON.stringify(Object.assign({
  gameMode: 1, playerId: 1, day: 5, time: 6, foodCount: 9, waterCount: 9, medicineCount: 0, materialCount: 30,
  bandageCount: 0, gunCount: 0, manualCount: 0, glovesCount: 0, lanternCount: 0, manual2Count: 0, hasWounded: false,
  hungry: 0, thirsty: 0, injured: 0, sick: 0, ifTakeMedicine: false, ifBandageWound: false, ifAutoEat: true,
  ifAutoDrink: true, isDie: false, goodAndEvil: 0, buffs: [], gardenLevel: 0, trapLevel: 0, wellLevel: 0, fenceLevel: 0,
  gardenUseCount: 0, trapUseCount: 0, wellUseCount: 0, gardenGrowthDay: 0, trapState: 0, wellgrowthDay: 0,
  events: [104], postEventsId: [], postEventsDay: [], repeatEventIds: [201], endEventIds: [], openEvents: [],
  openPostEvent: [], firstEventId: 0, ifAloneEvent: true, recordId: 5,
}, over));

// Chapters, each from a fresh page (with a saved game when given); a step is a tap by label or by
// object name (`@Name`), `key:Escape`, `wait:S`, `backdrop` (a tap beside an open panel), or a screen
// `=name` to check.
const chapters = [
  { steps: ['=menu', '?', '=help', '@HelpPopup', '=menu after help', '关于', '=about', '返回', '=menu after about',
    '往昔', '=past lives', 'key:Escape', '=menu after past lives'] },
  { steps: ['选择剧本', '=story selection', '@Card1/@About', '=story 1 description', 'key:Escape', '@Card2/@About',
    '=story 2 description', 'key:Escape', '@Card3/@About', '=story 3 description', 'key:Escape', 'key:Escape',
    '=menu after story selection'] },
  { steps: ['新的生活', '=survivor selection', '阿吉', '=survivor detail', '就是我', 'wait:2', '=narration', '跳过', 'wait:2',
    '=choice panel', '@ChoiceButton#3', '=finish panel', '@FinishPanel/@ChoiceButton', '=game view', '菜单', '=exit panel',
    '离开', '=menu after the exit panel'] },
  { save: save({}), steps: ['继续', 'wait:1.5', 'backdrop', '=game view after continuing', '日记', '=diary',
    'key:Escape', '@Garden/@Upgrade',
    '=garden upgrade panel', '@FacilityPanel/@Box/@Confirm', 'wait:2.5', '=garden built', '@Garden/@State', '=garden expense panel', '@GardenExpendPanel/@Box/@Confirm',
    '=garden in use', '@Trap/@Upgrade', '=trap upgrade panel', '@FacilityPanel/@Box/@Cancel', '结束这一天', 'wait:1.5', '=day end', 'wait:3',
    '=next day with a toast'] },
  { save: save({ hungry: -2, foodCount: 0 }), steps: ['继续', 'wait:1.5', 'backdrop', '结束这一天', 'wait:2', '=death',
    'wait:2', '=death note', 'wait:6', '=menu after death', '往昔', '=past lives after a death'] },
  { save: save({ day: 59 }), steps: ['继续', 'wait:1.5', 'backdrop', '结束这一天', 'wait:4.5', '=end screen', 'wait:31',
    '继续', '=menu after the end screen'] },
  { save: save({ day: 59, gameMode: 2, goodAndEvil: 30 }), steps: ['继续', 'wait:1.5', 'backdrop', '结束这一天', 'wait:6',
    '=ending view', '继续', 'wait:1.5', '=end screen after the ending'] },
];

function readKnown(size) {
  let text = '';
  try { text = readFileSync(knownFile, 'utf8'); } catch { /* none known */ }
  return new Set(text.split('\n').filter((l) => l && !l.startsWith('#') && l.startsWith(size + ' '))
    .map((l) => l.slice(size.length + 1)));
}

// Everything drawn that the window cuts: labels by their text's own extent, pictures smaller than
// the stage by their box (a background may run past the edges on purpose).
async function clippedInPage() {
  const vw = window.innerWidth, vh = window.innerHeight, stage = document.getElementById('stage');
  const sr = stage.getBoundingClientRect();
  const shown = (el) => {
    for (let e = el; e && e !== stage; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) < 0.02) return false;
    }
    return true;
  };
  const pathOf = (el) => {
    const names = [];
    for (let e = el; e && e !== stage; e = e.parentElement) if (e.dataset && e.dataset.name) names.unshift(e.dataset.name);
    return names.join('/');
  };
  const out = [];
  const outside = (r) => r.width > 0 && r.height > 0 && (r.left < -1 || r.top < -1 || r.right > vw + 1 || r.bottom > vh + 1);
  const ink = (t) => {
    const range = document.createRange();
    range.selectNodeContents(t);
    return range.getBoundingClientRect();
  };
  const texts = [...stage.querySelectorAll('.t')].filter((t) => t.innerText.trim() && shown(t));
  const before = texts.map(ink);
  // A scroll moves its text through the window on purpose: text that moves between two frames is not judged.
  await new Promise((ok) => setTimeout(ok, 120));
  texts.forEach((t, i) => {
    const r = ink(t);
    if (Math.abs(r.top - before[i].top) > 0.5 || Math.abs(r.left - before[i].left) > 0.5) return;
    if (outside(r)) out.push(`text cut off by the window: ${pathOf(t)}`);
  });
  for (const g of stage.querySelectorAll('.g')) {
    if (!shown(g)) continue;
    const r = g.getBoundingClientRect();
    if (r.width >= sr.width - 1 || r.height >= sr.height - 1) continue;
    if (outside(r)) out.push(`picture cut off by the window: ${pathOf(g)}`);
  }
  return out;
}

// axe's serious and critical findings on the page as it stands, one line per rule and element.
async function accessibility(page) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  const out = [];
  for (const v of violations.filter((x) => x.impact === 'serious' || x.impact === 'critical'))
    for (const n of v.nodes) out.push(`accessibility ${v.id} on ${n.target.join(' ')} (${v.impact}: ${n.failureSummary.split('\n').slice(1).join(' ').trim()})`);
  return out;
}

async function tourAt(browser, server, [w, h]) {
  const size = `${w}x${h}`;
  const problems = [];
  const report = (screen, p) => { const line = `${screen}: ${p}`; if (!problems.includes(line)) problems.push(line); };
  let count = 0;
  for (const chapter of chapters) {
    const context = await browser.newContext({ viewport: { width: w, height: h }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
      locale: lang === 'zh' ? 'zh-CN' : 'en-US' });
    const page = await context.newPage();
    page.on('pageerror', (e) => report('page', 'error: ' + e.message));
    await page.goto(server.url + '?seed=1');
    await page.evaluate((s) => { localStorage.clear(); if (s) localStorage.setItem('holdout:data', s); }, chapter.save || null);
    await page.reload();
    await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
    const still = () => page.waitForFunction(() => window.__holdoutAnimations() === 0, null, { timeout: 2500, polling: 50 })
      .catch(() => {});
    // Taps on the way to the first screen count for that screen.
    let screen = chapter.steps.find((st) => st.startsWith('=')).slice(1);
    const locate = (step) => {
      if (!step.startsWith('@')) {
        return page.locator('#stage .t > div').getByText(step, { exact: true })
          .or(page.locator(`#stage [data-source="${step}"] > .t > div`)).filter({ visible: true }).first();
      }
      let loc = page.locator('#stage');
      for (const part of step.split('/')) {
        const [name, nth] = part.slice(1).split('#');
        loc = loc.locator(`[data-name="${name}"]`).filter({ visible: true }).nth(nth ? Number(nth) - 1 : 0);
      }
      return loc;
    };
    // A finger's tap at the centre once the control can be tapped there; then its size is
    // compared with its size before the tap.
    async function tap(step) {
      const loc = locate(step);
      await loc.waitFor({ state: 'visible', timeout: T });
      const handle = await loc.elementHandle();
      const found = await page.waitForFunction((el) => {
        const r = el.getBoundingClientRect();
        const x = r.left + r.width / 2, y = r.top + r.height / 2;
        const c = window.__holdoutControlAt(x, y);
        if (!c || !(c === el || c.contains(el) || el.contains(c))) return false;
        const cr = c.getBoundingClientRect();
        window.__tapped = c;
        return [x, y, cr.width, cr.height];
      }, handle, { timeout: T, polling: 50 });
      const [x, y, bw, bh] = await found.jsonValue();
      await page.touchscreen.tap(x, y);
      await page.waitForTimeout(400);
      await still();
      const after = await page.evaluate(() => {
        const c = window.__tapped;
        if (!c || !c.isConnected || !c.getClientRects().length) return null;
        for (let e = c; e && e.id !== 'stage'; e = e.parentElement) if (Number(getComputedStyle(e).opacity) < 0.02) return null;
        const r = c.getBoundingClientRect();
        return [r.width, r.height, c.dataset.name];
      });
      if (after && (Math.abs(after[0] - bw) > 1 || Math.abs(after[1] - bh) > 1))
        report(screen, `tapped control keeps another size: ${after[2]} (${Math.round(after[0])}x${Math.round(after[1])}, was ${Math.round(bw)}x${Math.round(bh)})`);
    }
    for (const step of chapter.steps) {
      try {
        if (step.startsWith('=')) {
          screen = step.slice(1);
          await still();
          for (const p of await page.evaluate(clippedInPage)) report(screen, p);
          for (const p of await accessibility(page)) report(screen, p);
          mkdirSync(join(shotDir, 'tour', size), { recursive: true });
          writeFileSync(join(shotDir, 'tour', size, `${String(++count).padStart(2, '0')}-${screen.replace(/[^a-z0-9]+/gi, '-')}.png`),
            await page.screenshot());
        } else if (step.startsWith('wait:')) {
          await page.waitForTimeout(Number(step.slice(5)) * 1000);
        } else if (step.startsWith('key:')) {
          await page.keyboard.press(step.slice(4));
          await page.waitForTimeout(300);
        } else if (step === 'backdrop') {
          await page.touchscreen.tap(w / 2, 6);  // above any panel: the backdrop takes it
          await page.waitForTimeout(500);
        } else {
          await tap(step);
        }
      } catch (e) {
        report(screen, `cannot go on with "${step}": ${String(e.message).split('\n')[0]}`);
        break;
      }
    }
    await context.close();
  }
  return { size, problems, count };
}

const server = await serve();
let differences = 0;
try {
  for (const s of sizes) {
    const browser = await launch();
    const { problems, count } = await tourAt(browser, server, s).finally(() => browser.close());
    const size = sizeName(`${s[0]}x${s[1]}`);
    for (const p of problems) console.log(`web tour ${size}: ${p}`);
    console.log(`web tour: ${count} screens at ${size}, ${problems.length} problems`);
    const known = readKnown(size), keys = new Set(problems.map((p) => p.replace(/ \(.*$/, '')));
    for (const k of keys) if (!known.has(k)) { console.log(`web tour: new problem, not in ${knownFile}: ${size} ${k}`); ++differences; }
    for (const k of known) if (!keys.has(k)) { console.log(`web tour: fixed, so remove it from ${knownFile}: ${size} ${k}`); ++differences; }
  }
} finally {
  await server.close();
}
console.log(`web tour: ${differences} differences from ${knownFile}`);
process.exit(differences ? 1 : 0);
