// A waiter's tablet (touch screen, 1280×800), in English and in Arabic: a finger drags a table
// on the plan without panning the page, a long press on a free table opens its menu, and the
// road goes on by touch: "Resturant Bill", a line added through the item picker, saved, paid.
// On the touch screen menu items, tool bar buttons and grid rows are big enough for a finger.
// Then a portrait tablet and a small touch screen walk the table road at the plan's edges.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, tile, tileIcon, sql, fieldTips } from './support.mjs';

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

// The faces the browser drew an element's text with. A grid redraws its cells wholesale, so
// the cell marked a moment ago may be gone when its faces are asked for: mark it again.
async function facesOf(cdp, locator) {
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  for (let i = 0; ; i++) {
    await locator.evaluate((el) => { el.dataset.probe = '1'; });
    try {
      const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '[data-probe="1"]' });
      if (!nodeId) throw new Error('Could not find node: the marked cell was redrawn');
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      await locator.evaluate((el) => { delete el.dataset.probe; });
      return fonts.map((f) => f.familyName);
    } catch (e) {
      if (i >= 20 || !/Could not find node/.test(String(e.message))) throw e;
    }
  }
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
      // The book's grid shows every column: its last title is not cut by the window.
      const titles = inForm(page, 'CashBook', 'G').locator('.tv-grid-title');
      const [grid, last] = [await box(inForm(page, 'CashBook', 'G')), await box(titles.last())];
      assert.ok(last.x >= grid.x && last.x + last.width <= grid.x + grid.width + 1, 'the last title is whole');
      await page.waitForTimeout(300);
      await screenshot(page, `tablet-cashbook-${lang}.png`);
      await inForm(page, 'CashBook', 'btnClose').tap();
      await book.waitFor({ state: 'hidden' });

    }, TABLET);
  });
}

// What a finger taps in the window around `inside` that is smaller than a finger, as
// "name width×height" lines.
async function tooSmall(inside) {
  return inside.evaluate((el, finger) => {
    const win = el.closest('.tv-window');
    const taps = '.tv-button, .tv-speedbutton, .tv-edit, .tv-dbedit, .tv-combobox, .tv-checkbox, .tv-checkbox input, '
      + '.tv-datetimepicker, .tv-close, .tv-tab, .tv-tree-line';
    return [...win.querySelectorAll(taps)]
      .filter((c) => c.offsetParent)
      .map((c) => [c.dataset.name || c.className || `${c.parentElement.dataset.name} box`, c.getBoundingClientRect()])
      .filter(([, r]) => Math.min(r.width, r.height) < finger - 0.5)
      .map(([name, r]) => `${name} ${Math.round(r.width)}×${Math.round(r.height)}`);
  }, FINGER);
}

// The controls a finger taps in the window around `inside` that lie over each other, as
// "name / name" lines.
async function overlapping(inside) {
  return inside.evaluate((el) => {
    const win = el.closest('.tv-window');
    const taps = [...win.querySelectorAll('.tv-ctl')].filter((c) => c.offsetParent
      && /tv-(button|speedbutton|edit|dbedit|combobox|checkbox|datetimepicker)\b/.test(c.className));
    const out = [];
    for (const [i, a] of taps.entries()) {
      for (const b of taps.slice(i + 1)) {
        const [r, q] = [a.getBoundingClientRect(), b.getBoundingClientRect()];
        if (Math.min(r.right, q.right) - Math.max(r.left, q.left) > 0.5 && Math.min(r.bottom, q.bottom) - Math.max(r.top, q.top) > 0.5)
          out.push(`${a.dataset.name} / ${b.dataset.name}`);
      }
    }
    return out;
  });
}

// Whether a control's label stands beside it on its line (at most `gap` px away), either side.
async function besideItsLabel(label, control, gap = 40) {
  const [l, c] = [await box(label), await box(control)];
  const apart = Math.max(c.x - (l.x + l.width), l.x - (c.x + c.width));
  return apart <= gap && l.y < c.y + c.height && c.y < l.y + l.height;
}

// How many events the page sends while nobody touches it for `ms`.
async function eventsWhileIdle(page, ms) {
  let sent = 0;
  const count = (r) => { if (r.url().includes('/api/event')) sent++; };
  page.on('request', count);
  await page.waitForTimeout(ms);
  page.off('request', count);
  return sent;
}

// Where a cell's text starts and ends inside the cell: { left, right } gaps in px.
const textGaps = (cell) => cell.evaluate((c) => {
  const r = document.createRange();
  r.selectNodeContents(c);
  const t = r.getBoundingClientRect(), b = c.getBoundingClientRect();
  return { left: Math.round(t.left - b.left), right: Math.round(b.right - t.right) };
});

// A portrait tablet and a small till, in both languages: the plan starts at its own origin
// (its left-most and right-most tables in the browser at load, each taking a long press and a
// finger drag; a table beyond the screen reached by scrolling the plan), the page never
// scrolls sideways, every control a finger taps on the login,
// the bill, the voucher, the cash book and the bills list is at least 44 px and none lies over
// another, a label stays beside its control where a bar folds, a window follows a finger by
// its caption, grid text starts at the reading side, and an idle bill sends nothing.
const SCREENS = [
  ['portrait tablet', { viewport: { width: 800, height: 1280 }, hasTouch: true, isMobile: true }],
  ['small touch screen', { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: false }],
];
// The left-most and the right-most tables, and which way a finger drags each (inwards); table
// 7 stands beyond both screens, where a wider one put it.
const EDGE_TABLES = [[4, 1], [5, -1]];
const FAR = 1100;

for (const [screen, device] of SCREENS) {
  for (const arabic of [false, true]) {
    const lang = arabic ? 'arabic' : 'english';
    test(`the table road by finger on a ${screen} (${lang})`, async () => {
      await withRoom(arabic, async ({ folder, server, page }) => {
        sql(folder, `INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy)
          VALUES ('5', 1, 0, 0, 680, 200), ('7', 1, 0, 0, ${FAR}, 300)`);
        const cdp = await page.context().newCDPSession(page);
        const { width: vw, height: vh } = device.viewport;
        await page.goto(server.url);
        await named(page, 'btnLogin').tap();
        await named(page, 'XUserName').waitFor();
        assert.deepEqual(await tooSmall(named(page, 'XUserName')), [], 'login');
        await named(page, 'XUserName').fill('admin');
        await named(page, 'XPassword').fill('admin');
        await named(page, 'XPassword').press('Enter');
        await tile(page, 5).waitFor();
        await page.waitForTimeout(300);
        await screenshot(page, `touch-plan-${vw}-${lang}.png`);

        // The page keeps the browser's width; the tool bar and the tables are all in sight.
        assert.equal(await page.evaluate(() => document.scrollingElement.scrollWidth), vw);
        for (const name of ['btnRefresh', 'UniImage1', 'xFirmName', 'btnc_Systemcontrol']) {
          const b = await box(named(page, name));
          assert.ok(b.x >= 0 && b.x + b.width <= vw, `${name} in sight (${b.x}, ${b.width})`);
        }
        for (const [unit] of EDGE_TABLES) {
          const b = await box(tile(page, unit));
          assert.ok(b.x >= 0 && b.x + b.width <= vw && b.y + b.height <= vh, `table ${unit} in sight (${b.x}, ${b.y})`);
        }

        // A table laid out on a wider screen is reached by scrolling the plan, in both directions.
        const plan = named(page, 'UniScrollBox1');
        await plan.evaluate((el) => { el.scrollLeft = el.scrollWidth; });
        const far = await box(tile(page, 7));
        assert.ok(far.x >= 0 && far.x + far.width <= vw, `the far table in sight once the plan scrolled (${far.x})`);
        await plan.evaluate((el) => { el.scrollLeft = 0; });

        // A long press opens the table's menu and nothing else; a finger drags the table.
        const hint = named(page, 'HinTUniPanel');
        const billItem = page.locator('.tv-menu-item[data-name="opRestBill"]');
        for (const [unit, inwards] of EDGE_TABLES) {
          await finger(cdp, await centre(tile(page, unit)), [], 800);
          await billItem.waitFor({ state: 'visible' });
          await page.waitForTimeout(400);
          assert.equal(await hint.isVisible(), false, `no hint beside the menu of table ${unit}`);
          await finger(cdp, { x: Math.round(vw / 2), y: vh - 120 });  // away from the menu
          await billItem.waitFor({ state: 'detached' });

          const [gx0] = sql(folder, `SELECT Gx, Gy FROM UserUnitLocation WHERE Unit_id = ${unit}`).split('|').map(Number);
          const start = await centre(tile(page, unit));
          const path = [1, 2, 3, 4, 5, 6].map((i) => ({ x: start.x + inwards * i * 10, y: start.y + i * 7 }));
          await finger(cdp, start, path);
          await page.waitForFunction(() => !document.querySelector('#busy:not([hidden])'));
          await page.waitForTimeout(300);
          const [gx] = sql(folder, `SELECT Gx, Gy FROM UserUnitLocation WHERE Unit_id = ${unit}`).split('|').map(Number);
          assert.ok((gx - (gx0 || (unit === 4 ? 40 : 680))) * inwards >= 40, `table ${unit} followed the finger (${gx})`);
        }

        // The bill: every control a finger taps takes a finger, and the window follows one.
        await finger(cdp, await centre(tile(page, 4)), [], 800);
        await billItem.tap();
        const bill = named(page, 'RestInvoice');
        await bill.waitFor({ state: 'visible' });
        await page.waitForTimeout(300);
        assert.deepEqual(await tooSmall(bill), [], 'bill');
        assert.ok(await besideItsLabel(inForm(page, 'RestInvoice', 'lNotes'), inForm(page, 'RestInvoice', 'dlBillNotes')),
          'the notes stand beside their label');
        const caption = bill.locator('.tv-title');
        const before = await box(bill);
        const from = await centre(caption);
        // Held still before it is lifted: a finger lifted in motion flings, and the browser
        // takes the next tap as the one that stops the fling.
        await finger(cdp, from, [1, 2, 3, 4].map((i) => ({ x: from.x, y: from.y + i * 15 })), 200);
        assert.equal(Math.round((await box(bill)).y - before.y), 60, 'the window followed the finger');

        // A line by touch; its item name starts at the reading side, figures stay at the right.
        await inForm(page, 'RestInvoice', 'btn_Add_db2').tap();
        const picker = named(page, 'UniFormSelectItem');
        await picker.locator('[data-name="G"] .tv-grid-row', { hasText: 'شاي' }).first().tap();
        await picker.locator('[data-name="btnOk"]').tap();
        await picker.waitFor({ state: 'hidden' });
        await inForm(page, 'RestInvoice', 'xQty').fill('3');
        await inForm(page, 'RestInvoice', 'btnSave_db2').tap();
        await named(page, 'pTotalPrice').filter({ hasText: '34.5' }).waitFor();
        const line = inForm(page, 'RestInvoice', 'G').locator('.tv-grid-row').first();
        const name = await textGaps(line.locator('.tv-grid-cell[data-col="1"]'));
        const price = await textGaps(line.locator('.tv-grid-cell[data-col="3"]'));
        assert.ok((arabic ? name.right : name.left) <= 8, `the name starts at the reading side (${JSON.stringify(name)})`);
        assert.ok(price.right <= 8, `the price stays at the right (${JSON.stringify(price)})`);
        await screenshot(page, `touch-bill-${vw}-${lang}.png`);

        // An open bill nobody touches sends nothing; a closed one blinks in the browser alone.
        assert.equal(await eventsWhileIdle(page, 1500), 0, 'an open bill is quiet');
        sql(folder, 'UPDATE Bill SET IsClosed = 1');
        await inForm(page, 'RestInvoice', 'btnRefresh').tap();
        const banner = named(page, 'pBllClosed');
        await banner.waitFor({ state: 'visible' });
        assert.equal(await banner.evaluate((el) => getComputedStyle(el).animationName), 'tv-blink');
        assert.equal(await eventsWhileIdle(page, 1500), 0, 'a closed bill blinks quietly');
        sql(folder, 'UPDATE Bill SET IsClosed = 0');
        await inForm(page, 'RestInvoice', 'btnRefresh').tap();
        await banner.waitFor({ state: 'hidden' });

        // The voucher.
        await inForm(page, 'RestInvoice', 'btnPay').tap();
        const voucher = named(page, 'VoucherCollect');
        await voucher.waitFor({ state: 'visible' });
        await page.waitForTimeout(300);
        assert.deepEqual(await tooSmall(voucher), [], 'voucher');
        assert.deepEqual(await page.evaluate(fieldTips), [], 'no field names as tips');
        await screenshot(page, `touch-voucher-${vw}-${lang}.png`);
        await inForm(page, 'VoucherCollect', 'btnClose').tap();
        await voucher.waitFor({ state: 'detached' });
        await inForm(page, 'RestInvoice', 'x11dbSpeedButton6').tap();
        await bill.waitFor({ state: 'hidden' });

        // The cash book: Print and Close in sight.
        await named(page, 'btnc_Transactions').tap();
        await page.locator('.tv-menu-item[data-name="mCashBook"]').tap();
        const book = named(page, 'CashBook');
        await book.waitFor({ state: 'visible' });
        await page.waitForTimeout(300);
        assert.deepEqual(await tooSmall(book), [], 'cash book');
        for (const name of ['btnPrint', 'btnClose']) {
          const b = await box(inForm(page, 'CashBook', name));
          assert.ok(b.x >= 0 && b.x + b.width <= vw && b.y + b.height <= vh, `${name} in sight (${b.x}, ${b.y})`);
        }
        await screenshot(page, `touch-cashbook-${vw}-${lang}.png`);
        await inForm(page, 'CashBook', 'btnClose').tap();
        await book.waitFor({ state: 'hidden' });

        // The document lists (they share their customer filter): every filter takes a finger,
        // none over another; on the bills list a tap ticks the cash customers' box.
        for (const [item, form] of [['mBillsList', 'BillsList'], ['mOrdersList', 'OrdersList']]) {
          await named(page, 'btnc_Transactions').tap();
          await page.locator(`.tv-menu-item[data-name="${item}"]`).tap();
          const list = named(page, form);
          await list.waitFor({ state: 'visible' });
          await page.waitForTimeout(300);
          assert.deepEqual(await tooSmall(list), [], form);
          assert.deepEqual(await overlapping(list), [], form);
          if (form === 'BillsList') {
            const cash = inForm(page, form, 'chCashCustomer').locator('input');
            await cash.tap();
            assert.equal(await cash.isChecked(), true, 'a tap ticks the box');
          }
          await screenshot(page, `touch-${form}-${vw}-${lang}.png`);
          await inForm(page, form, 'btnClose').tap();
          await list.waitFor({ state: 'detached' });
        }
      }, device);
    });
  }
}
