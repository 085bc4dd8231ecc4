// Paying a table's bill in the browser, in English and in Arabic: the table menu's "Payment"
// opens the collecting voucher with the bill's dues, saving it pays the bill in cash, the
// printed voucher shows the amount in words, and the table goes from busy through closed and
// paid to free as its menu allows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { privateCopy, launchBrowser, screenshot, named, startTorvane } from './support.mjs';

const db = (folder) => path.join(folder, 'files', 'Torvane.db');
const sql = (folder, statements) => execFileSync('sqlite3', [db(folder), statements]);
const query = (folder, statement) => execFileSync('sqlite3', [db(folder), statement], { encoding: 'utf8' }).trim();

const tile = (page, unit) => page.locator(`[data-name^="Tile_${unit}_"]:not([data-name$="_Caption"])`).first();
const inForm = (page, form, name) => page.locator(`[data-name="${form}"] [data-name="${name}"]`).first();
const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`).first();

async function iconFolder(page, unit, folderName) {
  await page.waitForFunction(([u, f]) => {
    const el = document.querySelector(`[data-name^="Tile_${u}_"]:not([data-name$="_Caption"])`);
    const img = el && (el.tagName === 'IMG' ? el : el.querySelector('img'));
    return img && new RegExp(`/${f}/`).test(img.getAttribute('src') || '');
  }, [unit, folderName]);
}

async function tableMenu(page, unit, item) {
  await tile(page, unit).click({ button: 'right' });
  await menuItem(page, item).waitFor({ state: 'visible' });
  await menuItem(page, item).click();
}

// The text of the PDF the viewer shows (headless Chromium downloads it instead of showing it).
async function viewerPdfText(page, url) {
  const frame = named(page, 'URLFrame').locator('iframe');
  await frame.waitFor({ state: 'attached' });
  let src = '';
  for (let i = 0; i < 50 && !src.includes('.pdf'); i++) {
    src = (await frame.getAttribute('src')) || '';
    if (!src.includes('.pdf')) await page.waitForTimeout(100);
  }
  const reply = await page.request.get(new URL(src, url).href);
  assert.equal(reply.status(), 200);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-pdf-'));
  fs.writeFileSync(path.join(dir, 'v.pdf'), await reply.body());
  const text = execFileSync('pdftotext', [path.join(dir, 'v.pdf'), '-'], { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  return text;
}

const plain = (text) => text.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`pay a table's bill in cash and free the table (${lang})`, async () => {
    const folder = privateCopy();
    const server = await startTorvane(folder, arabic);
    const browser = await launchBrowser();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      await page.goto(server.url);
      await named(page, 'btnLogin').waitFor();  // the first session made the embedded database
      sql(folder, `
        INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 3);
        INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ('3', 1, 2, 30, 60, 40);
        INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'مشاوي', 'Grill', 0, 35);
        INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Credits, Dues, Deleted, Paid,
                          IsClosed) VALUES (30, 20260314, 1200, 3, 0, 35, 0, 35, 0, 0, 0);
        INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty, Added_Tax_amount, Added_Tax_Perc)
          VALUES (30, 1, 35, 1, 0, 0);`);
      await named(page, 'btnLogin').click();
      await named(page, 'XUserName').fill('admin');
      await named(page, 'XPassword').fill('admin');
      await named(page, 'XPassword').press('Enter');
      await named(page, 'PF1').waitFor({ state: 'visible' });
      await iconFolder(page, 3, 'Busy');

      // "Payment" proposes the dues in cash.
      await tableMenu(page, 3, 'opPayments');
      const amount = inForm(page, 'VoucherCollect', 'xCredits');
      await amount.waitFor({ state: 'visible' });
      assert.equal(await amount.inputValue(), '35');
      await screenshot(page, `payment-voucher-${lang}.png`);
      await inForm(page, 'VoucherCollect', 'btnSave_db').click();
      for (let i = 0; i < 50 && query(folder, 'SELECT Dues FROM Bill WHERE Bill_id = 30') !== '0'; i++)
        await page.waitForTimeout(100);
      assert.equal(Number(query(folder, 'SELECT Dues FROM Bill WHERE Bill_id = 30')), 0);
      assert.equal(query(folder, 'SELECT Voucher_id FROM Bill WHERE Bill_id = 30'), '1');
      assert.equal(Number(query(folder, 'SELECT Trans_debits FROM Cash_ledger')), 35);

      // The printed voucher carries the amount in words.
      await inForm(page, 'VoucherCollect', 'btnPrint_db').click();
      const text = await viewerPdfText(page, server.url);
      await screenshot(page, `payment-voucher-pdf-${lang}.png`);
      if (arabic) {
        assert.match(plain(text), /سندقبض/);
        assert.match(plain(text), /خمسةوثلاثون/);
      } else {
        assert.match(text, /Collecting voucher/);
        assert.match(text, /Thirty Five only/);
      }
      await page.keyboard.press('Escape');
      await page.locator('[data-name="URLFrame"]').waitFor({ state: 'detached' }).catch(() => {});
      await inForm(page, 'VoucherCollect', 'btnClose').click();
      await inForm(page, 'VoucherCollect', 'xCredits').waitFor({ state: 'detached' });

      // Paid in full: no payment is offered; the bill is closed, marked paid, the table freed.
      await tile(page, 3).click({ button: 'right' });
      await menuItem(page, 'opPayments').waitFor({ state: 'visible' });
      assert.ok(await menuItem(page, 'opPayments').evaluate((el) => el.classList.contains('tv-disabled')),
        'nothing left to pay');
      await page.keyboard.press('Escape');
      await tableMenu(page, 3, 'opCloseBill');
      await tableMenu(page, 3, 'opPaid');
      await iconFolder(page, 3, 'NA');
      await tableMenu(page, 3, 'opChangeToFree');
      await iconFolder(page, 3, 'Normal');
      await screenshot(page, `payment-table-free-${lang}.png`);
    } finally {
      await browser.close();
      await server.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}
