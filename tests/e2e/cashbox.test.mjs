// The vouchers list in the browser, in English and in Arabic: the cashier opens it from the
// Operations menu, sees every live voucher newest first, narrows it by customer name and bill
// number, and prints the listed vouchers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, viewerPdf, plain, sql } from './support.mjs';

const inForm = (page, name) => page.locator(`[data-name="VouchersPreview"] [data-name="${name}"]`).first();
const rows = (page) => page.locator('[data-name="VouchersPreview"] [data-name="G"] .tv-grid-row');

async function rowCount(page, n) {
  await page.waitForFunction((want) =>
    document.querySelectorAll('[data-name="VouchersPreview"] [data-name="G"] .tv-grid-row').length === want, n);
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`the vouchers list finds and prints vouchers (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      sql(folder, `
        INSERT INTO Customers (Cust_id, Name_a, Name_e, Debits, Credits) VALUES (5, 'سامي', 'Sami', 0, 0);
        INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Bill_id, Credits, Debits,
                              Pay_method, User_id, Deleted) VALUES
          (0, 1, 20260301, 900, 5, 1, 10, 0, 0, 1, 0),
          (0, 2, 20260305, 900, 0, 12, 20, 0, 0, 1, 0),
          (3, 1, 20260310, 900, 0, 0, 50, 0, 0, 1, 0),
          (0, 3, 20260311, 900, 5, 2, 40, 0, 0, 1, 1);`);
      await login(page, server.url);
      await named(page, 'btnc_Transactions').click();
      await page.locator('.tv-menu-item[data-name="mVouchersPreview"]').click();
      await named(page, 'VouchersPreview').waitFor({ state: 'visible' });
      await rowCount(page, 3);  // the cancelled voucher is never listed
      assert.match(await rows(page).first().textContent(), arabic ? /إيداع/ : /Deposit/);
      await screenshot(page, `vouchers-list-${lang}.png`);

      await inForm(page, 'CustomerName').locator('input').or(inForm(page, 'CustomerName')).first()
        .fill(arabic ? 'سام' : 'sam');
      await rowCount(page, 1);
      await inForm(page, 'btnEmpty').click();
      await rowCount(page, 3);
      await inForm(page, 'BillID').locator('input').or(inForm(page, 'BillID')).first().fill('1');
      await rowCount(page, 2);  // bills 1 and 12

      await inForm(page, 'btnPrintAll').click();
      const { text } = await viewerPdf(page, server.url);
      if (arabic) assert.match(plain(text), /قائمةالسندات/);
      else assert.match(text, /Vouchers list/);
      assert.match(text, /20\.00/);
      assert.doesNotMatch(text, /50\.00/);
      await screenshot(page, `vouchers-list-pdf-${lang}.png`);
    });
  });
}
