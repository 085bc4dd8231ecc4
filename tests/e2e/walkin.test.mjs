// A cashier bills a walk-in customer: from "Resturant Bills" the bills list adds a walk-in
// bill, whose first save opens the item picker; back in the list the new bill is found with
// its total, and "Print All" shows the list as a PDF, in English and in Arabic sessions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, viewerPdf, plain, pick } from './support.mjs';

for (const arabic of [false, true]) {
  test(`walk-in bill from the bills list (${arabic ? 'Arabic' : 'English'})`, async () => {
    await withRoom(arabic, async ({ server, page }) => {
      await login(page, server.url);
      await named(page, 'PF1').waitFor({ state: 'visible' });
      await named(page, 'btnc_Transactions').click();
      await page.locator('.tv-menu-item[data-name="mBillsList"]').click();
      const list = named(page, 'BillsList');
      await list.waitFor({ state: 'visible' });

      await list.locator('[data-name="btnAddNewCashInvoice"]').click();
      const bill = named(page, 'RestInvoiceCash');
      await bill.waitFor({ state: 'visible' });
      await bill.locator('[data-name="TableName"]', { hasText: arabic ? 'فاتورة عميل نقدى' : 'Cash Customer invoice' }).waitFor();
      await page.keyboard.press('F12');  // the first save opens the picker for the first line
      await pick(page, 'شاي');
      await page.keyboard.press('F12');
      await bill.locator('[data-name="pTotalPrice"]', { hasText: '11.5' }).waitFor();
      await screenshot(page, `walkin-${arabic ? 'arabic' : 'english'}-bill.png`);
      await bill.locator('[data-name="x11dbSpeedButton6"]').click();
      await bill.waitFor({ state: 'hidden' });

      await list.locator('[data-name="btnFind"]').click();
      await list.locator('[data-name="SumTotalCost"]', { hasText: '12' }).waitFor();
      await list.locator('[data-name="G"]', { hasText: '11.5' }).waitFor();
      await screenshot(page, `walkin-${arabic ? 'arabic' : 'english'}-list.png`);

      await list.locator('[data-name="btnPrintAll"]').click();
      const { text } = await viewerPdf(page, server.url, true);
      assert.ok(plain(text).includes('11.50'), `the bill's total in:\n${text}`);
      assert.ok(plain(text).includes(arabic ? 'فواتيرالمطعم' : 'Restaurantbills'), `the title in:\n${text}`);
    });
  });
}
