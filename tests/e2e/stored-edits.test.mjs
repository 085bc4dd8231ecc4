// A change typed into a stored record, in English and in Arabic: the first key typed (or the
// first click on a box, the first choice in a picker) enables the window's Save, and one press
// of it stores the change. For a data-aware edit window (tables types and list), a dialog opened
// on a stored record (customer details: the phone, the Active box), a grid edited in place (items
// types; a type that items use keeps its name and its cell takes no typing) and a time picker of
// a stored cash deposit; and a date picker bound to a field, on the data controls' test page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  withRoom, login, named, screenshot, sql, tile, waitForSql, privateCopy, startServer, appDir, launchBrowser, settled,
} from './support.mjs';

const inForm = (page, form, name) => named(page, form).locator(`[data-name="${name}"]`).first();
const field = (page, form, name) =>
  named(page, form).locator(`[data-name="${name}"] input, [data-name="${name}"] textarea, input[data-name="${name}"], textarea[data-name="${name}"]`).first();

// Waits until the window's button is enabled (or greyed).
const buttonEnabled = (page, form, name, enabled = true) =>
  page.waitForFunction(([f, n, on]) => {
    const b = document.querySelector(`[data-name="${f}"] [data-name="${n}"]`);
    return b && b.disabled === !on;
  }, [form, name, enabled]);

async function openSetup(page, item, form) {
  await named(page, 'btnc_Setupdata').click();
  await page.locator(`.tv-menu-item[data-name="${item}"]`).click();
  await named(page, form).waitFor({ state: 'visible' });
}

// Types text over what an edit shows, a key at a time. Save enables at the first key.
async function typeOver(page, form, name, text, save) {
  const edit = field(page, form, name);
  await edit.click();
  await page.keyboard.press('Control+A');
  assert.equal(await inForm(page, form, save).isEnabled(), false, `${form}: Save is greyed before typing`);
  await page.keyboard.type(text.slice(0, 1));
  await buttonEnabled(page, form, save);
  await page.keyboard.type(text.slice(1), { delay: 20 });
}

// Where the stored record is changed: the window, how it opens, the control, the text typed,
// its Save and the stored value.
const edits = (arabic) => [
  { form: 'TablesTypes', open: ['mtablesTypes'], control: 'xName_e', text: arabic ? 'طاولة دائرية' : 'Round table',
    save: 'btnSave_DB', query: 'SELECT Name_e FROM UnitTypes WHERE Unit_type = 1' },
  { form: 'TablesList', open: ['mtablesList'], control: 'xRemarks', text: arabic ? 'بجانب النافذة' : 'By the window',
    save: 'btnSave_DB', query: "SELECT Remarks FROM Units WHERE Unit_id = '4'" },
  { form: 'CusTuniEdit', open: ['mCustomers', 'CustList'], control: 'xPhone', text: '0559876543',
    save: 'btnSave_db1', query: 'SELECT Phone FROM Customers WHERE Cust_id = 7' },
];

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`a change typed into a stored record is stored by one press of Save (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      sql(folder, `INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone, Active, Debits, Credits)
                   VALUES (7, 'منى', 'Mona', '0500000000', 1, 0, 0);`);
      await login(page, server.url);
      await tile(page, 4).waitFor();

      for (const e of edits(arabic)) {
        const [item, list] = e.open;
        await openSetup(page, item, list || e.form);
        if (list) {
          await inForm(page, list, 'G').locator('.tv-grid-row', { hasText: 'منى' }).click();
          await inForm(page, list, 'btnEdit').click();
          await named(page, e.form).waitFor({ state: 'visible' });
          await page.waitForFunction(() => {
            const el = document.querySelector('[data-name="CusTuniEdit"] [data-name="xPhone"]');
            return el && (el.value ?? el.querySelector('input').value) === '0500000000';
          });
        }
        await typeOver(page, e.form, e.control, e.text, e.save);
        await inForm(page, e.form, e.save).click();
        await waitForSql(folder, e.query, e.text);
        await buttonEnabled(page, e.form, e.save, false);  // greyed again once stored

        if (e.form === 'CusTuniEdit') {
          // The Active box: a click enables Save, one press stores it.
          await inForm(page, e.form, 'xActive').locator('input').click();
          await buttonEnabled(page, e.form, e.save);
          await inForm(page, e.form, e.save).click();
          await waitForSql(folder, 'SELECT Active FROM Customers WHERE Cust_id = 7', '0');
          await screenshot(page, `stored-edits-customer-${lang}.png`);
          await inForm(page, e.form, 'btnClose').click();
          await named(page, e.form).waitFor({ state: 'hidden' });
          await named(page, list).locator('.tv-close').first().click();
        } else {
          await named(page, e.form).locator('.tv-close').first().click();
        }
        await named(page, list || e.form).waitFor({ state: 'hidden' });
      }

      // Items types: a name typed into a cell of a stored row, one press of Save.
      await openSetup(page, 'mItemsTypes', 'ItemsTypes');
      const grid = inForm(page, 'ItemsTypes', 'G');
      const nameCol = arabic ? 1 : 2;
      const typed = arabic ? 'أطباق أولى' : 'Starters';
      await grid.locator('.tv-grid-row', { hasText: 'First dish' }).locator(`.tv-grid-cell[data-col="${nameCol}"]`).click();
      assert.equal(await inForm(page, 'ItemsTypes', 'btnSave').isEnabled(), false);
      // A key typed on the cell opens its editor; F2 opens it over the name (the way in for
      // text the test's keyboard cannot press as keys).
      if (arabic) await page.keyboard.press('F2');
      await page.keyboard.type(typed.slice(0, 1));
      await grid.locator('.tv-grid-editor').waitFor();
      await buttonEnabled(page, 'ItemsTypes', 'btnSave');
      await page.keyboard.type(typed.slice(1), { delay: 20 });
      await inForm(page, 'ItemsTypes', 'btnSave').click();
      await waitForSql(folder, `SELECT ${arabic ? 'Name_a' : 'Name_e'} FROM Items_Cat WHERE Item_id = 1`, typed);
      await grid.locator('.tv-grid-row', { hasText: typed }).waitFor();

      // Drinks holds items: its name takes no typing, also from a double click made before the
      // row's lock came back, and nothing asks to be saved.
      const drinks = grid.locator('.tv-grid-row[data-row="3"]').locator(`.tv-grid-cell[data-col="${nameCol}"]`);
      for (const open of [() => drinks.click(), () => drinks.dblclick()]) {
        await grid.locator('.tv-grid-row[data-row="0"] .tv-grid-cell[data-col="0"]').click();
        await open();
        await page.keyboard.type('Xy');
        // Every reply in, and what the page does once it is idle (held keys open an editor then).
        for (let i = 0; i < 2; i++) {
          await settled(page);
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
        }
        assert.equal(await grid.locator('.tv-grid-editor').count(), 0, 'no editor stays open on a locked name');
        await page.keyboard.press('Enter');
        assert.equal(await drinks.textContent(), arabic ? 'مشروبات' : 'Drinks', 'the cell shows the stored name');
        assert.equal(await inForm(page, 'ItemsTypes', 'btnSave').isEnabled(), false);
      }
      assert.equal(sql(folder, "SELECT Name_a || '|' || Name_e FROM Items_Cat WHERE Item_id = 4"), 'مشروبات|Drinks');
      await screenshot(page, `stored-edits-items-types-${lang}.png`);
      await inForm(page, 'ItemsTypes', 'btnClose').click();
      await named(page, 'ItemsTypes').waitFor({ state: 'hidden' });
    });
  });
}

// A list window is hidden when it is left: a change typed into a stored record and left by
// Exit is dropped, not stored when the window opens again and reads its list.
test('a change typed into a stored record and left by Exit is not stored when the window opens again', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await tile(page, 4).waitFor();
    const query = 'SELECT Name_e FROM UnitTypes WHERE Unit_type = 1';
    const stored = sql(folder, query);
    await openSetup(page, 'mtablesTypes', 'TablesTypes');
    await typeOver(page, 'TablesTypes', 'xName_e', 'Round table', 'btnSave_DB');
    await inForm(page, 'TablesTypes', 'btnExit').click();  // it carries the text typed
    await named(page, 'TablesTypes').waitFor({ state: 'hidden' });
    await openSetup(page, 'mtablesTypes', 'TablesTypes');
    await page.waitForFunction(([v]) => {
      const el = document.querySelector('[data-name="TablesTypes"] [data-name="xName_e"]');
      return el && (el.value ?? el.querySelector('input').value) === v;
    }, [stored]);
    assert.equal(await inForm(page, 'TablesTypes', 'btnSave_DB').isEnabled(), false);
    assert.equal(sql(folder, query), stored);
  });
});

test('the time picked for a stored cash deposit is stored by one press of Save', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await named(page, 'btnc_Transactions').click();
    await page.locator('.tv-menu-item[data-name="mCashBook"]').click();
    await named(page, 'CashBook').waitFor({ state: 'visible' });
    await inForm(page, 'CashBook', 'BtnDeposit').click();
    await named(page, 'CashDeposit').waitFor({ state: 'visible' });
    await field(page, 'CashDeposit', 'xCredits').fill('40');
    await page.keyboard.press('F12');
    await waitForSql(folder, 'SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3', '1');
    assert.equal(await inForm(page, 'CashDeposit', 'btnSave_db').isEnabled(), false);

    await field(page, 'CashDeposit', 'zVoucherTime').fill('09:45');
    await buttonEnabled(page, 'CashDeposit', 'btnSave_db');
    await inForm(page, 'CashDeposit', 'btnSave_db').click();
    await waitForSql(folder, 'SELECT Voucher_time FROM Vouchers WHERE Voucher_type = 3', '945');
  });
});

// No window of the program binds a date picker to a field yet: the data controls' test page
// does, to the day of the grid's current row.
test('a date chosen in a bound picker enables Save at once, and one press stores it', async () => {
  const folder = privateCopy();
  const demo = process.env.TORVANE_DATA_DEMO_SERVER || path.resolve(appDir(), '..', 'e2e', 'web_data_demo_server');
  const server = await startServer(demo, ['--app', folder]);
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await named(page, 'G').locator('.tv-grid-row').first().waitFor();
    await buttonEnabled(page, 'DataDemoForm', 'btnSave', false);
    await named(page, 'xDay').fill('2026-03-15');
    await buttonEnabled(page, 'DataDemoForm', 'btnSave');
    await named(page, 'btnSave').click();
    await named(page, 'lblPost').filter({ hasText: 'Posted 1 Item 1 20260315' }).waitFor();
    await buttonEnabled(page, 'DataDemoForm', 'btnSave', false);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
