// A waiter's tablet (touch screen, 1280×800), in English and in Arabic: a finger drags a table
// on the plan without panning the page, a long press on a free table opens its menu, and the
// road goes on by touch: "Resturant Bill", a line added through the item picker, saved, paid.
// On the touch screen menu items, tool bar buttons and grid rows are big enough for a finger.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, tile, tileIcon, sql } from './support.mjs';

const TABLET = { viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true };
const FINGER = 44;

const inForm = (page, form, name) => page.locator(`[data-name="${form}"] [data-name="${name}"]`).first();

// The centre of an element, in page coordinates.
async function centre(locator) {
  const b = await box(locator);
  return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };
}

// One finger: down at `from`, through `path` (each point a move), up after `holdMs`.
async function finger(cdp, from, path = [], holdMs = 0) {
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y }] : [] });
  await touch('touchStart', from);
  for (const p of path) {
    await touch('touchMove', p);
    await new Promise((r) => setTimeout(r, 16));
  }
  if (holdMs) await new Promise((r) => setTimeout(r, holdMs));
  await touch('touchEnd');
}

// The faces the browser drew an element's text with.
async function facesOf(cdp, locator) {
  await locator.evaluate((el) => { el.dataset.probe = '1'; });
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '[data-probe="1"]' });
  const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
  await locator.evaluate((el) => { delete el.dataset.probe; });
  return fonts.map((f) => f.familyName);
}

// Grids and the plan redraw their rows and tiles wholesale, so an element found a moment ago may
// be gone when it is measured; measure again until the element stays long enough.
async function box(locator) {
  for (let i = 0; i < 50; i++) {
    await locator.waitFor({ state: 'visible' });
    const b = await locator.boundingBox();
    if (b) return b;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the element never stayed on the page long enough to be measured');
}

const height = async (locator) => (await box(locator)).height;

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`a waiter bills and takes payment for a table by touch on a tablet (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      const cdp = await page.context().newCDPSession(page);
      assert.ok(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), 'a touch screen');

      await page.goto(server.url);
      await named(page, 'btnLogin').tap();
      await named(page, 'XUserName').fill('admin');
      await named(page, 'XPassword').fill('admin');
      await named(page, 'XPassword').press('Enter');
      await tile(page, 4).waitFor();
      await page.waitForTimeout(300);
      const toolButton = named(page, 'btnRefresh');
      assert.ok(await height(toolButton) >= FINGER, 'tool bar buttons take a finger');

      // A slow answer shows a spinner on the busy veil after half a second.
      await page.route('**/api/event', async (route) => {
        await new Promise((r) => setTimeout(r, 1200));
        await route.continue();
      });
      await toolButton.tap();
      const veil = page.locator('#busy');
      await page.waitForTimeout(350);
      assert.equal(await veil.evaluate((el) => el.classList.contains('tv-spin')), false, 'no spinner at once');
      await page.locator('#busy.tv-spin').waitFor({ state: 'visible' });
      assert.equal(await veil.evaluate((el) => getComputedStyle(el, '::after').animationName), 'tv-spin');
      await screenshot(page, `tablet-busy-${lang}.png`);
      await page.locator('#busy').waitFor({ state: 'hidden' });
      await page.unroute('**/api/event');

      // A finger drags the table 60 px right and 40 px down; the page does not pan.
      const plan = named(page, 'UniScrollBox1');
      const start = await centre(tile(page, 4));
      const path = [1, 2, 3, 4, 5, 6].map((i) => ({ x: start.x + i * 10, y: start.y + Math.round(i * 6.7) }));
      await finger(cdp, start, path);
      await page.waitForFunction(() => !document.querySelector('#busy:not([hidden])'));
      await page.waitForTimeout(300);
      const [gx, gy] = sql(folder, 'SELECT Gx, Gy FROM UserUnitLocation WHERE Unit_id = 4').split('|').map(Number);
      assert.ok(gx > 40 && gy > 40, `the table moved (${gx}, ${gy})`);
      assert.deepEqual(await plan.evaluate((el) => [el.scrollLeft, el.scrollTop]), [0, 0]);
      assert.equal(await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop), 0);

      // A long press on the free table opens its menu, as the right button does.
      await finger(cdp, await centre(tile(page, 4)), [], 800);
      const billItem = page.locator('.tv-menu-item[data-name="opRestBill"]');
      await billItem.waitFor({ state: 'visible' });
      assert.ok(await height(billItem) >= FINGER, 'menu items take a finger');
      await screenshot(page, `tablet-menu-${lang}.png`);
      await billItem.tap();
      const bill = named(page, 'RestInvoice');
      await bill.waitFor({ state: 'visible' });
      assert.equal(await page.locator('.tv-menu').count(), 0, 'the menu went away');

      // A line by touch: Add, the picker's row, OK, the quantity, Save.
      await inForm(page, 'RestInvoice', 'btn_Add_db2').tap();
      const picker = named(page, 'UniFormSelectItem');
      await picker.waitFor({ state: 'visible' });
      const row = picker.locator('[data-name="G"] .tv-grid-row', { hasText: 'شاي' }).first();
      await row.waitFor();
      assert.ok(await height(row) >= FINGER, 'the items take a finger');
      await screenshot(page, `tablet-picker-${lang}.png`);
      await row.tap();
      await picker.locator('[data-name="btnOk"]').tap();
      await picker.waitFor({ state: 'hidden' });
      await inForm(page, 'RestInvoice', 'xQty').fill('3');
      await inForm(page, 'RestInvoice', 'btnSave_db2').tap();
      await named(page, 'pTotalPrice').filter({ hasText: '34.5' }).waitFor();  // 3 × 10 + 15 % VAT
      await tileIcon(page, 4, 'Busy');
      const lines = inForm(page, 'RestInvoice', 'G').locator('.tv-grid-row').first();
      assert.ok(await height(lines) >= FINGER, 'grid rows take a finger');
      await screenshot(page, `tablet-bill-${lang}.png`);

      // Paid by touch: the collecting voucher opens with the dues and is saved.
      await inForm(page, 'RestInvoice', 'btnPay').tap();
      const amount = inForm(page, 'VoucherCollect', 'xCredits');
      await amount.waitFor({ state: 'visible' });
      assert.equal(Number(await amount.inputValue()), 34.5);
      await inForm(page, 'VoucherCollect', 'btnSave_db').tap();
      const billId = sql(folder, 'SELECT Bill_id FROM Units WHERE Unit_id = 4');
      for (let i = 0; i < 50 && Number(sql(folder, `SELECT Dues FROM Bill WHERE Bill_id = ${billId}`)) !== 0; i++)
        await page.waitForTimeout(100);
      assert.equal(Number(sql(folder, `SELECT Dues FROM Bill WHERE Bill_id = ${billId}`)), 0);
      assert.equal(Number(sql(folder, 'SELECT Trans_debits FROM Cash_ledger')), 34.5);
      await screenshot(page, `tablet-paid-${lang}.png`);

      // A tap on the table shows its hint; a window opened over the plan hides it. The cash
      // book lists the payment under a day header in the session's language.
      await inForm(page, 'VoucherCollect', 'btnClose').tap();
      await amount.waitFor({ state: 'detached' });
      await inForm(page, 'RestInvoice', 'x11dbSpeedButton6').tap();
      await bill.waitFor({ state: 'hidden' });
      const hint = named(page, 'HinTUniPanel');
      await tile(page, 4).tap();
      await hint.waitFor({ state: 'visible' });
      await named(page, 'btnc_Transactions').tap();
      await page.locator('.tv-menu-item[data-name="mCashBook"]').tap();
      const book = named(page, 'CashBook');
      await book.waitFor({ state: 'visible' });
      await hint.waitFor({ state: 'hidden' });
      const header = inForm(page, 'CashBook', 'DateName');
      await header.filter({ hasText: /\d{4}/ }).waitFor();
      const today = await header.textContent();
      assert.match(today, arabic ? /^\s*(السبت|الأحد|الإثنين|الثلاثاء|الأربعاء|الخميس|الجمعة) \d+ \S+، \d{4}$/
        : /^\s*(Sat|Sun|Mon|Tue|Wed|Thu|Fri)\. \d+ [A-Z][a-z]+, \d{4}$/);
      const credits = inForm(page, 'CashBook', 'G').locator('.tv-grid-cell', { hasText: '34.50' }).first();
      await credits.waitFor();
      // Figures are drawn with a Latin face in both languages: its point never reads as a comma.
      const faces = await facesOf(cdp, credits);
      assert.ok(faces.length && faces.every((f) => !/Arabic/.test(f)), `the amount's faces: ${faces}`);
      await page.waitForTimeout(300);
      await screenshot(page, `tablet-cashbook-${lang}.png`);
      await inForm(page, 'CashBook', 'btnClose').tap();
      await book.waitFor({ state: 'hidden' });

    }, TABLET);
  });
}
