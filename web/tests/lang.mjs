// The page speaks the game's language: the browser's language picks it until the player chooses,
// `lang` is on the document and on every label (Chinese left in an English page stays zh-CN), the
// English is set in the page's Latin face, and a switch in the settings re-labels the page at once.
import assert from 'node:assert/strict';
import { controls, phoneTest } from './lib.mjs';

const T = 20000;

// The document's language and every label's: [lang, text] pairs of the shown labels.
const langs = (page) => page.evaluate(() => ({
  doc: document.documentElement.lang,
  labels: [...document.querySelectorAll('#stage .t')].filter((t) => t.offsetParent && t.textContent.trim())
    .map((t) => [t.lang, t.textContent]),
  update: document.getElementById('update').textContent,
  journal: document.getElementById('live-journal').getAttribute('aria-label'),
}));
const chinese = (s) => /[\u2e80-\u9fff\uff00-\uffef]/.test(s);

function agree(seen, page) {
  assert.ok(seen.labels.length > 3, 'labels are shown');
  for (const [lang, text] of seen.labels) {
    assert.ok(lang, `a lang on "${text}"`);
    if (chinese(text)) assert.equal(lang, 'zh-CN', `"${text}" is read as Chinese`);
    else if (/[A-Za-z]/.test(text)) assert.equal(lang, 'en', `"${text}" is read as English`);
    else assert.equal(lang, page, `"${text}" is read in the page's language`);
  }
}

await phoneTest('web language, a browser in English', async ({ page, url, step }) => {
  const { named, tap } = controls(page, T);
  await page.goto(url + '?seed=1');
  await page.waitForFunction(() => window.__holdoutFirstFrame !== undefined, null, { timeout: T });
  step('navigator.language en-US: the game starts in English');
  let seen = await langs(page);
  assert.equal(seen.doc, 'en');
  agree(seen, 'en');
  assert.equal(seen.update, 'A new version is here: tap to update');
  assert.equal(seen.journal, 'Journal');
  assert.ok(await page.evaluate(() => document.fonts.load('30px "Holdout Latin"').then((f) => f.length > 0)),
    'the Latin face loads');

  step('a picked save file the page refuses is refused in English');
  await tap(named('MenuView').locator('[data-name="About"]').first());
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: T }),
    tap(page.locator('#stage .t').filter({ hasText: 'Import save', visible: true }).first())]);
  await chooser.setFiles({ name: 'big.json', mimeType: 'application/json', buffer: Buffer.alloc((16 << 20) + 1, 32) });
  await page.waitForFunction(() => document.getElementById('live-toast').innerText.includes(
    'Import failed: The save file is too large: big.json'), null, { timeout: T });
  await page.keyboard.press('Escape');

  step('the settings switch to Chinese: the page follows at once');
  await tap(named('MenuView').locator('[data-name="Settings"]').first());
  await tap(named('SettingsView').locator('[data-name="Language"] > [data-name="Chinese"]'));
  await page.waitForFunction(() => document.documentElement.lang === 'zh-CN', null, { timeout: T });
  seen = await langs(page);
  agree(seen, 'zh-CN');
  assert.equal(seen.update, '有新版本，点此更新');
  assert.equal(seen.journal, '日志');
}, { locale: 'en-US' });
