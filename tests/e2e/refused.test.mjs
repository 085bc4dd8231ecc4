// A value typed and saved at once, in English and in Arabic, by a click on Save and by F12: a
// quantity of a bill's new line, the amount of the payment of a bill and the amount of a cash
// deposit over an amount typed before. What is no number is refused with one box, the action
// pressed with it never leaves the page and nothing is stored; the text stays in its edit,
// marked, and a sound value then saves. Replies are held back 200 ms, so that Save is pressed
// while the typing's reply is on its way, as on a busy line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, login, named, tile, sql, waitForSql, pick, screenshot, settled } from './support.mjs';

const input = (page, form, name) =>
  page.locator(`[data-name="${form}"] [data-name="${name}"] input, [data-name="${form}"] input[data-name="${name}"]`).first();

async function slowReplies(page, ms) {
  await page.route('**/api/event', async (route) => {
    const response = await route.fetch();
    await new Promise((r) => setTimeout(r, ms));
    await route.fulfill({ response });
  });
}

// The events the page posts, in order, as they leave it.
function postedEvents(page) {
  const posted = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/api/event')) posted.push(JSON.parse(r.postData()));
  });
  return posted;
}

// Types text over the edit and saves at once (a click on the save button, or F12): one box
// with a refusal, none of the page's events after the typing but its change, the text kept
// and marked. Then Save pressed again is told again. The box closes each time.
async function typeAndSaveAtOnce(page, posted, edit, text, save, refusal) {
  await edit.click();
  await page.keyboard.press('Control+A');
  await settled(page);  // the page sends Ctrl+A to the window too
  const from = posted.length;
  await page.keyboard.type(text, { delay: 20 });
  await save();
  await settled(page);
  const boxes = page.locator('.tv-dialog .tv-dialog-text');
  assert.equal(await boxes.count(), 1, 'one failure, one box');
  assert.match(await boxes.first().textContent(), refusal);
  assert.deepEqual(posted.slice(from).map((e) => e.type).filter((t) => t !== 'change'), [],
    'the action pressed with the text is not sent');
  await page.locator('.tv-dialog button').first().click();
  assert.equal(await edit.inputValue(), text);
  assert.ok(await edit.evaluate((el) => el.classList.contains('tv-refused')), 'the text is marked refused');

  await save();
  await settled(page);
  assert.equal(await boxes.count(), 1, 'Save pressed again is told again');
  await page.locator('.tv-dialog button').first().click();
}

async function typeOver(page, edit, text) {
  await edit.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay: 20 });
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  const amountRefused = arabic ? /المبلغ المسدد غير صحيح\./ : /Incorrect amount of money\./;
  test(`a refused value saved at once is told once and stores nothing (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      const posted = postedEvents(page);

      await login(page, server.url);
      await tile(page, 4).waitFor();
      await slowReplies(page, 200);
      const byClick = (form, button) => () => named(page, form).locator(`[data-name="${button}"]`).first().click();
      const byKey = () => page.keyboard.press('F12');

      // A bill's new line: its quantity.
      await tile(page, 4).click({ button: 'right' });
      await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
      await named(page, 'RestInvoice').waitFor({ state: 'visible' });
      await page.keyboard.press('F7');  // saves the new bill, starts a line, opens the picker
      const bill = () => sql(folder, "SELECT Bill_id FROM Units WHERE Unit_id = '4'");
      const qty = input(page, 'RestInvoice', 'xQty');
      for (const [item, save, sound] of [['شاي', byClick('RestInvoice', 'btnSave_db2'), '2'], ['قهوة', byKey, '3']]) {
        if (item !== 'شاي') {
          await settled(page);
          await qty.click();  // F7 goes to the focused control, which must not be a button the save disabled
          await page.keyboard.press('F7');
        }
        await pick(page, item);
        const lines = Number(sql(folder, `SELECT COUNT(*) FROM Bill_items WHERE Bill_id = ${bill()}`));
        await typeAndSaveAtOnce(page, posted, qty, '1.2.3', save, /Incorrect number\.|الرقم غير صحيح\./);
        assert.equal(Number(sql(folder, `SELECT COUNT(*) FROM Bill_items WHERE Bill_id = ${bill()}`)), lines);
        await typeOver(page, qty, sound);
        await save();
        await waitForSql(folder, `SELECT COUNT(*) FROM Bill_items WHERE Bill_id = ${bill()} AND Qty = ${sound}`, '1');
      }

      // The payment of the bill: the voucher opens with the dues.
      for (const [save, sound] of [[byClick('VoucherCollect', 'btnSave_db'), '10'], [byKey, '5']]) {
        await page.keyboard.press('F11');
        const amount = input(page, 'VoucherCollect', 'xCredits');
        await amount.waitFor({ state: 'visible' });
        const vouchers = sql(folder, 'SELECT COUNT(*) FROM Vouchers');
        await typeAndSaveAtOnce(page, posted, amount, '12.5.0', save, amountRefused);
        assert.equal(sql(folder, 'SELECT COUNT(*) FROM Vouchers'), vouchers);
        await typeOver(page, amount, sound);
        await save();
        await waitForSql(folder, `SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 0 AND Credits = ${sound}`, '1');
        await named(page, 'VoucherCollect').locator('[data-name="btnClose"]').click();
        await named(page, 'VoucherCollect').waitFor({ state: 'detached' });
      }
      await named(page, 'RestInvoice').locator('[data-name="x11dbSpeedButton6"]').click();
      await named(page, 'RestInvoice').waitFor({ state: 'hidden' });

      // A cash deposit over an amount typed before (and left with Tab).
      await named(page, 'btnc_Transactions').click();
      await page.locator('.tv-menu-item[data-name="mCashBook"]').click();
      const book = named(page, 'CashBook');
      await book.waitFor({ state: 'visible' });
      for (const [save, sound] of [[byClick('CashDeposit', 'btnSave_db'), '7'], [byKey, '8']]) {
        await book.locator('[data-name="BtnDeposit"]').click();
        const amount = input(page, 'CashDeposit', 'xCredits');
        await amount.waitFor({ state: 'visible' });
        await typeOver(page, amount, '5');
        await page.keyboard.press('Tab');
        await settled(page);
        const deposits = Number(sql(folder, 'SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3'));
        await typeAndSaveAtOnce(page, posted, amount, '12.5.0', save, amountRefused);
        assert.equal(Number(sql(folder, 'SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3')), deposits);
        await typeOver(page, amount, sound);
        await save();
        await waitForSql(folder, `SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3 AND Credits = ${sound}`, '1');
        assert.equal(Number(sql(folder, 'SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3')), deposits + 1);
        await named(page, 'CashDeposit').locator('[data-name="btnClose"]').click();
        await named(page, 'CashDeposit').waitFor({ state: 'detached' });
      }
    });
  });
}

// The items list of the drinks, whose grid G2 lists the items: `row(name)`, the current row's
// cell of a column, and a cell typed into (a click, F2, the text, the key that leaves it).
async function drinksGrid(page) {
  await named(page, 'btnc_Setupdata').click();
  await page.locator('.tv-menu-item[data-name="mItemsListDetails"]').click();
  const list = named(page, 'ItemsList');
  await list.waitFor({ state: 'visible' });
  await list.locator('[data-name="G"] .tv-grid-row', { hasText: 'Drinks' }).click();
  const grid = list.locator('[data-name="G2"]');
  return {
    list,
    grid,
    row: (name) => grid.locator('.tv-grid-row', { hasText: name }),
    current: (col) => grid.locator(`.tv-grid-row.tv-current .tv-grid-cell[data-col="${col}"]`),
    typeCell: async (cell, text, leave) => {
      await cell.click();
      await page.keyboard.press('F2');
      await grid.locator('.tv-grid-editor').fill(text);
      await page.keyboard.press(leave);
    },
  };
}

// A box, and once the page is idle no other: it says `refusal`, and is closed.
async function toldOnce(page, refusal) {
  const boxes = page.locator('.tv-dialog .tv-dialog-text');
  await boxes.first().waitFor();
  await settled(page);
  assert.equal(await boxes.count(), 1, 'one failure, one box');
  assert.match(await boxes.first().textContent(), refusal);
  await page.locator('.tv-dialog button').first().click();
}

const priceRefusal = (arabic) => (arabic ? /'1\.2\.3' ليس مبلغاً صحيحاً/ : /'1\.2\.3' is not a valid amount/);

// A price the items list's grid refuses: the cell keeps the text, drawn red, and holds Save
// while another cell of the row is typed; a sound price then saves the row. A dialog's answer
// queued behind a refusal still reaches the server, while the refusing window's own action
// pressed with it does not.
for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`a refused grid cell holds the row until it is typed again (${lang})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      const posted = postedEvents(page);
      await login(page, server.url);
      const { list, grid, row, current, typeCell } = await drinksGrid(page);
      const teaStored = () => sql(folder, "SELECT Name_e || '|' || Price FROM Items WHERE Item_id = 1");

      await typeCell(row('Tea').locator('.tv-grid-cell[data-col="3"]'), '1.2.3', 'Enter');
      await toldOnce(page, priceRefusal(arabic));
      // The price keeps its text, drawn red.
      const refusedPrice = () =>
        grid.locator('.tv-grid-row.tv-current .tv-grid-cell.tv-refused[data-col="3"]', { hasText: '1.2.3' }).waitFor();
      await refusedPrice();
      await screenshot(page, `refused-cell-${lang}.png`);

      await typeCell(current(2), 'Green tea', 'Tab');
      await list.locator('[data-name="btnSave"]').click();
      await toldOnce(page, priceRefusal(arabic));
      assert.equal(teaStored(), 'Tea|10');
      await refusedPrice();

      await typeCell(current(3), '7.5', 'Enter');
      await waitForSql(folder, "SELECT Name_e || '|' || Price FROM Items WHERE Item_id = 1", 'Green tea|7.5');
      await grid.locator('.tv-grid-cell.tv-refused').waitFor({ state: 'detached' });

      // The coffee's delete asked; under the question the price is refused, Add pressed and the
      // question answered Yes before the refusal's reply is in.
      await row('Coffee').locator('.tv-grid-cell[data-col="2"]').click();
      await list.locator('[data-name="btnDelete"]').click();
      await page.locator('.tv-dialog button[data-result="6"]').waitFor();
      await settled(page);
      const from = posted.length;
      await page.evaluate(async () => {
        const { app, sendEvent } = await import('/client/runtime.js');
        const g = [...app.controls.values()].find((c) => c.name === 'G2');
        sendEvent(g, 'setcell', { row: g.props.row, col: 3, text: '1.2.3', post: false });
        document.querySelector('[data-name="ItemsList"] [data-name="btnAdd"]').click();
        document.querySelector('.tv-dialog button[data-result="6"]').click();
      });
      await toldOnce(page, priceRefusal(arabic));
      assert.deepEqual(posted.slice(from).map((e) => e.type), ['setcell', 'dialog'], 'Add pressed with the text is not sent');
      await waitForSql(folder, 'SELECT COUNT(*) FROM Items WHERE Item_id = 2', '0');
      await row('Coffee').waitFor({ state: 'detached' });
    });
  });
}

// While a price stands refused, the items grid keeps its row current, as the server does,
// however another row is chosen: a click while the refusal's reply is on its way (dropped by
// the page), a click after its box and the arrow key (held by the server, and told again). A
// price typed into the row the page shows then goes to the refused row and ends its refusal.
test('the items grid keeps a refused row current when another row is chosen', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    const { grid, row, current, typeCell } = await drinksGrid(page);
    const price = (name) => row(name).locator('.tv-grid-cell[data-col="3"]');
    const refusal = priceRefusal(false);
    const teaCurrent = async (how) => {
      await settled(page);
      assert.equal(await current(2).textContent(), 'Tea', how);
      assert.equal(await grid.locator('.tv-grid-row.tv-current').count(), 1, how);
    };

    await slowReplies(page, 200);
    await typeCell(price('Tea'), '1.2.3', 'Enter');
    await price('Coffee').click();
    await toldOnce(page, refusal);
    await page.unroute('**/api/event');
    await teaCurrent('a click while the refusal was on its way');

    await price('Coffee').click();
    await toldOnce(page, refusal);
    await teaCurrent('a click after the box');

    await grid.focus();
    await page.keyboard.press('ArrowDown');
    await toldOnce(page, refusal);
    await teaCurrent('the arrow key after the box');

    await typeCell(current(3), '7.5', 'Enter');
    await waitForSql(folder, "SELECT group_concat(Name_e || '|' || Price, ' ') FROM Items WHERE Item_id IN (1, 2)",
      'Tea|7.5 Coffee|4');
    await grid.locator('.tv-grid-cell.tv-refused').waitFor({ state: 'detached' });
  });
});

// A customer's credit limit that is no amount, in the details form's bound edit: drawn red,
// Save pressed again is told again and stores nothing, and Cancel pressed by finger discards it.
test('a refused credit limit is drawn red and holds Save until it is discarded', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await tile(page, 4).waitFor();
    await named(page, 'btnc_Setupdata').click();
    await page.locator('.tv-menu-item[data-name="mCustomers"]').click();
    const list = named(page, 'CustList');
    await list.waitFor({ state: 'visible' });
    await list.locator('[data-name="btnAdd"]').click();
    const details = named(page, 'CusTuniEdit');
    await details.waitFor({ state: 'visible' });
    const customers = sql(folder, 'SELECT COUNT(*) FROM Customers');
    const credit = input(page, 'CusTuniEdit', 'xCredit_limit');
    await typeOver(page, input(page, 'CusTuniEdit', 'xName_e'), 'Sara');
    await typeOver(page, credit, '1.2.3');
    const boxes = page.locator('.tv-dialog .tv-dialog-text');
    for (let i = 0; i < 2; i++) {
      await details.locator('[data-name="btnSave_db1"]').click();
      await settled(page);
      assert.equal(await boxes.count(), 1, 'one failure, one box');
      assert.match(await boxes.first().textContent(), /'1\.2\.3' is not a valid amount/);
      await page.locator('.tv-dialog button').first().click();
      assert.equal(await credit.inputValue(), '1.2.3');
      assert.ok(await credit.evaluate((el) => el.classList.contains('tv-refused')), 'the text is marked refused');
      assert.equal(await credit.evaluate((el) => getComputedStyle(el).borderTopColor), 'rgb(198, 40, 40)', 'drawn red');
    }
    await screenshot(page, 'refused-bound-edit-english.png');
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM Customers'), customers);

    await details.locator('[data-name="btnCancel_db1"]').click();
    await settled(page);
    assert.equal(await boxes.count(), 0);
    assert.ok(!(await credit.evaluate((el) => el.classList.contains('tv-refused'))), 'discarded');
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM Customers'), customers);
  });
});
