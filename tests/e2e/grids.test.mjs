// The grids a cashier uses most, in English and in Arabic (right to left): the menu items
// typed into the items editor's grid, the item picker's columns, filters, sort and keys, and
// the column titles of the general search.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, login, named, screenshot, sql, tile, waitForSql } from './support.mjs';

const inForm = (page, form, name) => named(page, form).locator(`[data-name="${name}"]`).first();
const rowWith = (page, form, grid, text) => inForm(page, form, grid).locator('.tv-grid-row', { hasText: text });
const input = (page, form, name) =>
  named(page, form).locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();
const titlesOf = async (page, form, grid) =>
  (await inForm(page, form, grid).locator('.tv-grid-title').allTextContents()).map((t) => t.trim());
const rowTexts = async (page, form, grid) =>
  inForm(page, form, grid).locator('.tv-grid-row').evaluateAll((rows) =>
    rows.sort((a, b) => a.dataset.row - b.dataset.row).map((r) => [...r.children].map((c) => c.textContent)));

// The page x of each title: right to left in Arabic, left to right in English.
async function expectColumnOrder(page, form, grid, arabic) {
  const xs = [];
  for (const box of await inForm(page, form, grid).locator('.tv-grid-title').all()) xs.push((await box.boundingBox()).x);
  const sorted = [...xs].sort((a, b) => (arabic ? b - a : a - b));
  assert.deepEqual(xs, sorted, `${grid} columns ${arabic ? 'right to left' : 'left to right'}`);
}

// Types text into a cell of the grid's current row: a click on the cell, F2 for its editor,
// the text, then the key that leaves the cell.
async function typeCell(page, form, grid, col, text, leave) {
  await inForm(page, form, grid).locator(`.tv-grid-row.tv-current .tv-grid-cell[data-col="${col}"]`).click();
  await page.keyboard.press('F2');
  const editor = inForm(page, form, grid).locator('.tv-grid-editor');
  await editor.fill(text);
  await editor.press(leave);
}

async function itemsEditor(page, folder, arabic) {
  await named(page, 'btnc_Setupdata').click();
  await page.locator('.tv-menu-item[data-name="mItemsListDetails"]').click();
  await named(page, 'ItemsList').waitFor({ state: 'visible' });
  assert.deepEqual(await titlesOf(page, 'ItemsList', 'G'),
    arabic ? ['الاسم العربي', 'الاسم الانجليزي'] : ['Arabic name', 'English Name']);
  assert.deepEqual(await titlesOf(page, 'ItemsList', 'G2'),
    arabic ? ['#', 'الاسم العربي', 'الاسم الانجليزي', 'السعر'] : ['#', 'Arabic name', 'English name', 'Price']);
  await expectColumnOrder(page, 'ItemsList', 'G2', arabic);

  await rowWith(page, 'ItemsList', 'G', 'Drinks').click();
  await rowWith(page, 'ItemsList', 'G2', 'Coffee').waitFor();
  await inForm(page, 'ItemsList', 'btnAdd').click();
  await named(page, 'ItemsList').locator('[data-name="G2"].tv-grid-editing').waitFor();
  assert.equal(await inForm(page, 'ItemsList', 'btnSave').isEnabled(), true);
  if (arabic) await typeCell(page, 'ItemsList', 'G2', 1, 'كولا', 'Tab');
  await typeCell(page, 'ItemsList', 'G2', 2, 'Cola', 'Tab');
  await typeCell(page, 'ItemsList', 'G2', 3, '2.5', 'Enter');
  await waitForSql(folder, "SELECT Item_id || '|' || Name_a || '|' || Name_e || '|' || Cat_id || '|' || Price FROM Items WHERE Name_e = 'Cola'",
    `4|${arabic ? 'كولا' : 'Cola'}|Cola|4|2.5`);
  await named(page, 'ItemsList').locator('[data-name="G2"]:not(.tv-grid-editing)').waitFor();

  // The tea's price typed over.
  await rowWith(page, 'ItemsList', 'G2', 'Tea').locator('.tv-grid-cell[data-col="3"]').click();
  await page.keyboard.press('F2');
  await inForm(page, 'ItemsList', 'G2').locator('.tv-grid-editor').fill('11');
  await page.keyboard.press('Enter');
  await waitForSql(folder, 'SELECT Price FROM Items WHERE Item_id = 1', '11');
  await screenshot(page, `grids-items-${arabic ? 'arabic' : 'english'}.png`);

  await rowWith(page, 'ItemsList', 'G2', 'Cola').locator('.tv-grid-cell[data-col="2"]').click();
  await inForm(page, 'ItemsList', 'btnDelete').click();
  await page.locator('.tv-dialog button[data-result="6"]').click();
  await waitForSql(folder, 'SELECT COUNT(*) FROM Items', '3');
  await rowWith(page, 'ItemsList', 'G2', 'Cola').waitFor({ state: 'detached' });
  await named(page, 'ItemsList').locator('.tv-close').first().click();
  await named(page, 'ItemsList').waitFor({ state: 'hidden' });
}

async function itemPicker(page, folder, arabic) {
  sql(folder, "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (4, 'عصير', 'Apple juice', 4, 6);");
  await tile(page, 4).click({ button: 'right' });
  await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
  await named(page, 'RestInvoice').waitFor({ state: 'visible' });
  await page.keyboard.press('F7');
  const form = 'UniFormSelectItem';
  await named(page, form).waitFor({ state: 'visible' });
  await rowWith(page, form, 'G', 'عصير').waitFor();  // the Arabic name in both languages
  assert.deepEqual(await titlesOf(page, form, 'G'), ['Item_id', 'Name_a', 'Price']);
  await expectColumnOrder(page, form, 'G', arabic);
  assert.deepEqual((await rowTexts(page, form, 'G')).map((r) => r[0]), ['1', '2', '3', '4']);

  // Drinks, then the name typed in the session's language.
  await inForm(page, form, 'cmbCat').locator('select').selectOption({ index: 4 });
  await inForm(page, form, 'G').locator('.tv-grid-row').nth(3).waitFor({ state: 'detached' });
  assert.deepEqual((await rowTexts(page, form, 'G')).map((r) => r[0]), ['1', '2', '4']);
  await input(page, form, 'xItemName').fill(arabic ? 'ق' : 'co');
  await inForm(page, form, 'G').locator('.tv-grid-row').nth(1).waitFor({ state: 'detached' });
  assert.deepEqual(await rowTexts(page, form, 'G'), [['2', 'قهوة', '4']]);

  // Sort by name: the name filter goes, the category stays.
  await inForm(page, form, 'btnSort').click();
  await page.locator('.tv-menu-item[data-name="mName"]').click();
  await inForm(page, form, 'G').locator('.tv-grid-row').nth(2).waitFor();
  const names = (await rowTexts(page, form, 'G')).map((r) => r[0]);
  assert.deepEqual(names, arabic ? ['1', '4', '2'] : ['4', '2', '1']);  // شاي عصير قهوة / Apple juice, Coffee, Tea
  await screenshot(page, `grids-picker-${arabic ? 'arabic' : 'english'}.png`);

  // The arrow moves the row, Enter chooses it.
  await inForm(page, form, 'G').locator('.tv-grid-row[data-row="0"] .tv-grid-cell').first().click();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await named(page, form).waitFor({ state: 'hidden' });
  const chosen = arabic ? 'عصير' : 'قهوة';
  await named(page, 'RestInvoice').locator('[data-name="G"] .tv-grid-row', { hasText: chosen }).waitFor();
}

// The customer search of a new delivery order: its two titles, a name typed, a double click.
async function generalSearch(page, arabic) {
  await named(page, 'btnc_Transactions').click();
  await page.locator('.tv-menu-item[data-name="mOrdersList"]').click();
  await named(page, 'OrdersList').waitFor({ state: 'visible' });
  await inForm(page, 'OrdersList', 'btnAddNewOrder').click();
  await named(page, 'OrderInvoice').waitFor({ state: 'visible' });
  await inForm(page, 'OrderInvoice', 'xCust_id_').click();
  const form = 'GeneralSearch';
  await named(page, form).waitFor({ state: 'visible' });
  await rowWith(page, form, 'GValueList', arabic ? 'سالم' : 'Salim').waitFor();
  assert.deepEqual(await titlesOf(page, form, 'GValueList'), ['#', arabic ? 'اسم العميل' : 'Cust Name']);
  await expectColumnOrder(page, form, 'GValueList', arabic);
  await input(page, form, 'edtSearch').fill(arabic ? 'سا' : 'Sal');
  await inForm(page, form, 'GValueList').locator('.tv-grid-row').nth(1).waitFor({ state: 'detached' });
  await screenshot(page, `grids-search-${arabic ? 'arabic' : 'english'}.png`);
  await rowWith(page, form, 'GValueList', arabic ? 'سالم' : 'Salim').dblclick();
  await named(page, form).waitFor({ state: 'hidden' });
  await page.waitForFunction(() => {
    const el = document.querySelector('[data-name="OrderInvoice"] [data-name="xPhone"]');
    const box = el && (el.tagName === 'INPUT' ? el : el.querySelector('input'));
    return box && box.value === '0509999999';
  });
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'Arabic' : 'English';
  test(`the items editor, the item picker and the general search in grids (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      sql(folder, `INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone) VALUES
                   (1, 'علي', 'Ali', '0501234567'), (2, 'سالم', 'Salim', '0509999999');`);
      await login(page, server.url);
      await named(page, 'PF1').waitFor({ state: 'visible' });
      await itemsEditor(page, folder, arabic);
      await itemPicker(page, folder, arabic);
      await page.keyboard.press('F12');
      await named(page, 'x11dbSpeedButton6').click();  // the bill form's close
      await named(page, 'RestInvoice').waitFor({ state: 'hidden' });
      await generalSearch(page, arabic);
    });
  });
}
