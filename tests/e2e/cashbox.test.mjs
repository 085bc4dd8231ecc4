// The vouchers list in the browser, in English and in Arabic: the cashier opens it from the
// Operations menu, sees every live voucher newest first, narrows it by customer name and bill
// number, and prints the listed vouchers. Then amounts typed with the keyboard, decimal point
// included, into a cash deposit and into the payment of a bill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  withRoom, screenshot, named, login, viewerPdf, plain, sql, waitForSql, billFreeTable,
} from './support.mjs';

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

// Types Text with the keyboard over what the edit shows, as a cashier does.
async function typeOver(page, form, name, text) {
  const edit = page.locator(`[data-name="${form}"] [data-name="${name}"] input, [data-name="${form}"] input[data-name="${name}"]`).first();
  await edit.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay: 40 });
  return edit;
}

test('amounts typed with a decimal point are kept exactly by deposits and payments', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await named(page, 'btnc_Transactions').click();
    await page.locator('.tv-menu-item[data-name="mCashBook"]').click();
    const book = named(page, 'CashBook');
    await book.waitFor({ state: 'visible' });

    // Two deposits: 250.5, then a whole 300.
    for (const [typed, id] of [['250.5', 1], ['300', 2]]) {
      await book.locator('[data-name="BtnDeposit"]').click();
      await named(page, 'CashDeposit').waitFor({ state: 'visible' });
      const edit = await typeOver(page, 'CashDeposit', 'xCredits', typed);
      assert.equal(await edit.inputValue(), typed);
      await page.keyboard.press('F12');
      await waitForSql(folder, `SELECT Credits FROM Vouchers WHERE Voucher_type = 3 AND Voucher_id = ${id}`, typed);
      if (id === 1) await screenshot(page, 'cash-deposit-decimal.png');
      await named(page, 'CashDeposit').locator('[data-name="btnClose"]').click();
      await named(page, 'CashDeposit').waitFor({ state: 'detached' });
    }
    assert.equal(sql(folder, 'SELECT Trans_debits FROM Cash_ledger'), '550.5');
    await book.locator('[data-name="btnClose"]').click();
    await book.waitFor({ state: 'detached' });

    // The payment of a bill of 41.975: the cashier takes 25.5 of it.
    await billFreeTable(page);
    await page.keyboard.press('F11');
    await named(page, 'VoucherCollect').waitFor({ state: 'visible' });
    const edit = await typeOver(page, 'VoucherCollect', 'xCredits', '25.5');
    assert.equal(await edit.inputValue(), '25.5');
    await page.keyboard.press('F12');
    await waitForSql(folder, 'SELECT Credits FROM Vouchers WHERE Voucher_type = 0', '25.5');
    await waitForSql(folder, "SELECT Dues FROM Bill WHERE Bill_id = (SELECT Bill_id FROM Units WHERE Unit_id = '4')",
      '16.475');
  });
});
