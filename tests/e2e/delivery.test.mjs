// A delivery order in the browser, in English and in Arabic: from the main menu's Orders List a
// dispatcher adds an order, picks the customer (phone and address come with it), adds a tea with
// the item picker, saves and prints the receipt with the phone and address; closing the order
// shows it in the list, where it is marked delivered. A customer made with "New" on the order
// becomes its customer, and the order saves with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  withRoom, screenshot, named, login, viewerPdf, plain, sql,
} from './support.mjs';

const inForm = (page, form, name) => page.locator(`[data-name="${form}"] [data-name="${name}"]`).first();
const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`).first();

async function choose(page, form, text) {
  const picker = named(page, form);
  await picker.waitFor({ state: 'visible' });
  await picker.locator('[data-name="G"] .tv-grid-row, [data-name="GValueList"] .tv-grid-row', { hasText: text }).first().click();
  await picker.locator('[data-name="btnOk"]').click();
  await picker.waitFor({ state: 'hidden' });
}

// Logs in and opens a new delivery order from the orders list.
async function openNewOrder(page, url) {
  await login(page, url);
  await named(page, 'btnc_Transactions').click();
  await menuItem(page, 'mOrdersList').click();
  await named(page, 'OrdersList').waitFor({ state: 'visible' });
  await inForm(page, 'OrdersList', 'btnAddNewOrder').click();
  await named(page, 'OrderInvoice').waitFor({ state: 'visible' });
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`take a delivery order, print it and mark it delivered (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      sql(folder, `INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone, Ship_addr)
                   VALUES (1, 'علي', 'Ali', '0501234567', '12 Palm Street');`);
      await openNewOrder(page, server.url);

      await inForm(page, 'OrderInvoice', 'xCust_id_').click();
      await choose(page, 'GeneralSearch', arabic ? 'علي' : 'Ali');
      const phone = page.locator('[data-name="OrderInvoice"] [data-name="xPhone"] input, [data-name="OrderInvoice"] input[data-name="xPhone"]').first();
      await page.waitForFunction(() => {
        const el = document.querySelector('[data-name="OrderInvoice"] [data-name="xPhone"]');
        const input = el && (el.tagName === 'INPUT' ? el : el.querySelector('input'));
        return input && input.value === '0501234567';
      });
      assert.equal(await phone.inputValue(), '0501234567');

      await inForm(page, 'OrderInvoice', 'btn_save_db').click();  // saved: the first line's picker opens
      await choose(page, 'UniFormSelectItem', 'شاي');
      await page.keyboard.press('F12');
      await inForm(page, 'OrderInvoice', 'pTotalPrice').filter({ hasText: '11.5' }).waitFor();
      await screenshot(page, `delivery-order-${lang}.png`);
      assert.equal(sql(folder, 'SELECT Phone || \'|\' || Ship_addr || \'|\' || Total_cost FROM Orders'),
        '0501234567|12 Palm Street|11.5');

      await inForm(page, 'OrderInvoice', 'btnPrint_db').click();
      const { text } = await viewerPdf(page, server.url);
      await screenshot(page, `delivery-receipt-${lang}.png`);
      assert.match(plain(text), /0501234567/);
      assert.match(plain(text), /12PalmStreet/);
      assert.match(plain(text), /11\.50/);
      await page.keyboard.press('Escape');
      await named(page, 'URLFrame').waitFor({ state: 'detached' }).catch(() => {});

      await inForm(page, 'OrderInvoice', 'x11dbSpeedButton2').click();
      await named(page, 'OrderInvoice').waitFor({ state: 'hidden' });
      await inForm(page, 'OrdersList', 'SumTotalCost').filter({ hasText: '12' }).waitFor();  // 11.5 rounded
      await inForm(page, 'OrdersList', 'btnDivered').click();
      await page.waitForFunction(() => {
        const el = document.querySelector('[data-name="OrdersList"] [data-name="btnDivered"]');
        return el && el.classList.contains('tv-disabled');
      });
      assert.equal(sql(folder, 'SELECT Delivered FROM Orders WHERE Order_id = 1'), '1');
      await screenshot(page, `delivery-list-${lang}.png`);
    });
  });

  test(`a delivery order takes a customer made with New (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      await openNewOrder(page, server.url);

      await inForm(page, 'OrderInvoice', 'btnNewCust').click();
      const details = named(page, 'CusTuniEdit');
      await details.waitFor({ state: 'visible' });
      await details.locator('[data-name="xName_a"] input, input[data-name="xName_a"]').first().fill('سلمى');
      await details.locator('[data-name="xName_e"] input, input[data-name="xName_e"]').first().fill('Salma');
      await details.locator('[data-name="btnClose"]').click();
      await details.waitFor({ state: 'hidden' });
      await inForm(page, 'OrderInvoice', 'CustomerName').filter({ hasText: arabic ? 'سلمى' : 'Salma' }).waitFor();
      const id = sql(folder, "SELECT Cust_id FROM Customers WHERE Name_e = 'Salma'");
      assert.ok(Number(id) > 0, 'the customer is saved');
      await page.waitForFunction((want) => {
        const el = document.querySelector('[data-name="OrderInvoice"] [data-name="xCust_id"]');
        const input = el && (el.tagName === 'INPUT' ? el : el.querySelector('input'));
        return input && input.value === want;
      }, id);

      await inForm(page, 'OrderInvoice', 'btn_save_db').click();  // saved: the first line's picker opens
      await choose(page, 'UniFormSelectItem', 'شاي');
      await page.keyboard.press('F12');
      await inForm(page, 'OrderInvoice', 'pTotalPrice').filter({ hasText: '11.5' }).waitFor();
      await screenshot(page, `delivery-new-customer-${lang}.png`);
      assert.equal(sql(folder, 'SELECT Cust_id || \'|\' || Total_cost FROM Orders'), `${id}|11.5`);
    });
  });
}
