// The reports menu in the browser, in English and in Arabic: the bills report printed for
// a bill-number prefix, and the customers report that prints as it opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, viewerPdf, plain, sql } from './support.mjs';

const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`).first();
const inForm = (page, form, name) => page.locator(`[data-name="${form}"] [data-name="${name}"]`).first();

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`the bills and customers reports (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      await login(page, server.url);
      await named(page, 'btnc_Reports').waitFor();
      sql(folder, `
        INSERT INTO Customers (Cust_id, Name_a, Name_e, Debits, Credits) VALUES (41, 'سامي', 'Sami', 0, 0), (42, 'هدى', 'Huda', 0, 0);
        INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Credits, Dues, IsClosed, Paid, Deleted)
        VALUES (71, 20260310, 900, 0, 41, 1234.5, 0, 1234.5, 0, 0, 0), (82, 20260311, 900, 0, 42, 99, 0, 99, 0, 0, 0);`);

      await named(page, 'btnc_Reports').click();
      await menuItem(page, 'mBillsReport').click();
      const bills = (name) => inForm(page, 'RepBills', name);
      await bills('btnOK').waitFor({ state: 'visible' });
      await page.locator('[data-name="BillID"] input, input[data-name="BillID"]').first().fill('7');
      await screenshot(page, `reports-bills-${lang}.png`);
      await bills('btnOK').click();
      const { text } = await viewerPdf(page, server.url);
      assert.match(text, /1,234\.50/);
      assert.doesNotMatch(text, /99\.00/);
      await page.keyboard.press('Escape');
      await named(page, 'URLFrame').waitFor({ state: 'detached' }).catch(() => {});
      await bills('btnClose').click();
      await bills('btnOK').waitFor({ state: 'detached' });

      await named(page, 'btnc_Reports').click();
      await menuItem(page, 'mCustomersList').click();
      const customers = await viewerPdf(page, server.url);
      if (arabic) assert.match(plain(customers.text), /تقريرالعملاء/);
      else assert.match(customers.text, /Customers list/);
      await screenshot(page, `reports-customers-${lang}.png`);
    });
  });
}
