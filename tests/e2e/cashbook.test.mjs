// The cash book in the browser, in English and in Arabic: the day's cash vouchers of the user
// with the box figures, the day before, all users, and the printed day; then a cash transfer
// to another user, which the transfers list and the cash book show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, viewerPdf, plain, sql } from './support.mjs';

const inBook = (page, name) => page.locator(`[data-name="CashBook"] [data-name="${name}"]`).first();
const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`).first();
const dateInt = (d) => d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();

async function figure(page, name, text) {
  await page.waitForFunction(([n, t]) => {
    const el = document.querySelector(`[data-name="CashBook"] [data-name="${n}"]`);
    return el && el.textContent.trim() === t;
  }, [name, text]);
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`the cash book of today and yesterday (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      const today = new Date();
      const yesterday = new Date(today.getTime() - 86400000);
      await login(page, server.url);
      await named(page, 'btnc_Transactions').waitFor();
      const admin = Number(sql(folder, "SELECT User_id FROM secUsers WHERE User_name = 'admin'"));
      sql(folder, `
        INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (90, 1, 'waiter');
        INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, User_id, Pay_method, Credits, Debits, Deleted)
        VALUES (3, 1, ${dateInt(yesterday)}, 900, ${admin}, 0, 1500, 0, 0),
               (3, 2, ${dateInt(today)}, 900, ${admin}, 0, 2250.5, 0, 0),
               (4, 1, ${dateInt(today)}, 930, ${admin}, 0, 0, 250, 0),
               (3, 3, ${dateInt(today)}, 940, 90, 0, 300, 0, 0);`);

      await named(page, 'btnc_Transactions').click();
      await menuItem(page, 'mCashBook').click();
      await inBook(page, 'G').waitFor({ state: 'visible' });
      await figure(page, 'CashPrevBalance', '1,500');
      await figure(page, 'CashSumCredits', '2,250');
      await figure(page, 'CashSumDebits', '250');
      await figure(page, 'CurrTotal', '3,500');
      assert.match(await inBook(page, 'G').textContent(), /2,?250\.5/);
      await screenshot(page, `cashbook-today-${lang}.png`);

      await inBook(page, 'btnPrior').click();
      await figure(page, 'CashPrevBalance', '');
      await figure(page, 'CurrTotal', '1,500');

      await inBook(page, 'btnNext').click();
      await inBook(page, 'btnUser').click();
      await menuItem(page, 'mAllUsers').click();
      await figure(page, 'CashSumCredits', '2,550');
      assert.equal((await inBook(page, 'SelectedUser').textContent()).trim(), arabic ? 'جميع المستخدمين' : 'All Users');

      await inBook(page, 'btnPrint').click();
      const { text } = await viewerPdf(page, server.url);
      if (arabic) assert.match(plain(text), /يوميةالصندوق/);
      else assert.match(text, /Cash book/);
      assert.match(text, /3,800/);
      assert.match(text, /2,250\.50/);
      await screenshot(page, `cashbook-printed-${lang}.png`);
      await page.keyboard.press('Escape');
      await named(page, 'URLFrame').waitFor({ state: 'detached' }).catch(() => {});
      await inBook(page, 'btnClose').click();
      await inBook(page, 'G').waitFor({ state: 'detached' });

      // The admin hands 1,000 of the cash to the waiter.
      await named(page, 'btnc_Transactions').click();
      await menuItem(page, 'mTransferVouchers').click();
      const inList = (name) => page.locator(`[data-name="CashTransfer"] [data-name="${name}"]`).first();
      const inNew = (name) => page.locator(`[data-name="NewCashTransfer"] [data-name="${name}"]`).first();
      await inList('btnNew').click();
      await inNew('xAmount').waitFor({ state: 'visible' });
      for (const [button, user] of [['xUser_ID_From', 'admin'], ['xUser_ID_To', 'waiter']]) {
        await inNew(button).click();
        const picker = named(page, 'GeneralSearch');
        await picker.waitFor({ state: 'visible' });
        await picker.locator('[data-name="GValueList"] .tv-grid-row', { hasText: user }).click();
        await picker.locator('[data-name="btnOk"]').click();
        await picker.waitFor({ state: 'hidden' });
      }
      await page.waitForFunction(() => document.querySelector('[data-name="CurCashAmountFrom"]')?.textContent.trim() === '3,500');
      const edit = (name) => page.locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();
      await edit('xAmount').fill('1000');
      await edit('xRemarks').fill('Evening takings');
      await screenshot(page, `cashbook-transfer-${lang}.png`);
      await inNew('btnSave_db').click();
      await page.waitForFunction(() => document.querySelector('[data-name="xTransfer_id"] input, input[data-name="xTransfer_id"]')?.value === '1');
      assert.equal(sql(folder, `SELECT Voucher_ID_From || '/' || Voucher_ID_To || '/' || Amount FROM CashTransfer`), '2/4/1000');
      await inNew('btnClose').click();
      await inNew('xAmount').waitFor({ state: 'detached' });
      await page.waitForFunction(() => /waiter/.test(document.querySelector('[data-name="CashTransfer"] [data-name="G"]')?.textContent || ''));
      await screenshot(page, `cashbook-transfers-${lang}.png`);
    });
  });
}
