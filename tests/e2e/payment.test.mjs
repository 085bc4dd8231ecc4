// The main road end to end in the browser, in English and in Arabic: a waiter logs in, bills a
// free table from the floor plan, takes the payment from the bill form (the collecting voucher
// opens with the dues), saves it in cash, prints the voucher with the amount in words, sees the
// bill reload with nothing due, and takes the table through paid back to free by its menu.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  withRoom, screenshot, named, login, billFreeTable,
  tile, tileIcon, viewerPdf, plain, sql,
} from './support.mjs';

const inForm = (page, form, name) => page.locator(`[data-name="${form}"] [data-name="${name}"]`).first();
const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`).first();

async function tableMenu(page, unit, item) {
  await tile(page, unit).click({ button: 'right' });
  await menuItem(page, item).waitFor({ state: 'visible' });
  await menuItem(page, item).click();
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`bill a free table, pay it in cash and free the table (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      await login(page, server.url);
      await billFreeTable(page);

      // F11 (or the Payment button) on the bill form opens the collecting voucher with the
      // bill's dues, in cash.
      if (arabic) await inForm(page, 'RestInvoice', 'btnPay').click();
      else await page.keyboard.press('F11');
      const amount = inForm(page, 'VoucherCollect', 'xCredits');
      await amount.waitFor({ state: 'visible' });
      assert.equal(Number(await amount.inputValue()), 41.975);
      await screenshot(page, `payment-voucher-${lang}.png`);
      await inForm(page, 'VoucherCollect', 'btnSave_db').click();
      await inForm(page, 'VoucherCollect', 'btnPrint_db').click();
      const { text } = await viewerPdf(page, server.url);
      await screenshot(page, `payment-voucher-pdf-${lang}.png`);
      if (arabic) {
        assert.match(plain(text), /سندقبض/);
        assert.match(plain(text), /41\.98/);
        assert.match(plain(text), /واحدوأربعونريالاًلاغير/);
      } else {
        assert.match(text, /Collecting voucher/);
        assert.match(text, /41\.98/);
        assert.match(text, /Fourty One only/);  // the words speak the whole riyals
      }
      const billId = sql(folder, 'SELECT Bill_id FROM Units WHERE Unit_id = 4');
      assert.equal(Number(sql(folder, `SELECT Dues FROM Bill WHERE Bill_id = ${billId}`)), 0);
      assert.equal(Number(sql(folder, 'SELECT Trans_debits FROM Cash_ledger')), 41.975);

      // Closing the voucher reloads the bill form: paid in full, nothing remains.
      await page.keyboard.press('Escape');
      await named(page, 'URLFrame').waitFor({ state: 'detached' }).catch(() => {});
      await inForm(page, 'VoucherCollect', 'btnClose').click();
      await amount.waitFor({ state: 'detached' });
      await page.waitForFunction(() => {
        const el = document.querySelector('[data-name="RestInvoice"] [data-name="xRemainder"]');
        return el && /^\s*0(\.0+)?\s*$/.test(el.textContent);
      });
      assert.match(await inForm(page, 'RestInvoice', 'xCredits').textContent(), /41\.97/);
      await screenshot(page, `payment-bill-paid-${lang}.png`);
      await inForm(page, 'RestInvoice', 'x11dbSpeedButton6').click();
      await named(page, 'RestInvoice').waitFor({ state: 'hidden' });

      // Paid in full: no payment is offered; the bill is closed, marked paid, the table freed.
      await tile(page, 4).click({ button: 'right' });
      await menuItem(page, 'opPayments').waitFor({ state: 'visible' });
      assert.ok(await menuItem(page, 'opPayments').evaluate((el) => el.classList.contains('tv-disabled')),
        'nothing left to pay');
      await page.keyboard.press('Escape');
      await tableMenu(page, 4, 'opCloseBill');
      await tableMenu(page, 4, 'opPaid');
      await tileIcon(page, 4, 'NA');
      await tableMenu(page, 4, 'opChangeToFree');
      await tileIcon(page, 4, 'Normal');
      await screenshot(page, `payment-table-free-${lang}.png`);
    });
  });
}
