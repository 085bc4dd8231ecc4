// The floor plan in the browser: after the login the tables show in their three states with
// their captions, a right-click opens the table menu with the items of the table's state, a
// dragged tile keeps its place across a reload and in an Arabic session (and stays put while
// the desktop is locked), and a second browser
// sees a table turn busy when its user next touches it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { privateCopy, launchBrowser, screenshot, named, startTorvane } from './support.mjs';

// Statements on the embedded database the first session created.
function sql(folder, statements) {
  execFileSync('sqlite3', [path.join(folder, 'files', 'Torvane.db'), statements]);
}

const tile = (page, unit) => page.locator(`[data-name^="Tile_${unit}_"]`).first();
const caption = (page, unit) => tile(page, unit).locator('.tv-tile-caption');
const menuItem = (page, name) => page.locator(`.tv-menu-item[data-name="${name}"]`);

async function login(page, url) {
  await page.goto(url);
  await named(page, 'btnLogin').waitFor();
  await named(page, 'btnLogin').click();
  await named(page, 'XUserName').fill('admin');
  await named(page, 'XPassword').fill('admin');
  await named(page, 'XPassword').press('Enter');
  await named(page, 'PF1').waitFor({ state: 'visible' });
}

// Drags a tile about 100 pixels to the right; its box before the drag.
async function dragRight(page, unit) {
  const box = await tile(page, unit).boundingBox();
  await page.mouse.move(box.x + 10, box.y + 10);
  await page.mouse.down();
  await page.mouse.move(box.x + 60, box.y + 12, { steps: 6 });
  await page.mouse.move(box.x + 110, box.y + 14, { steps: 6 });
  await page.mouse.up();
  await page.waitForTimeout(300);
  return box;
}

async function iconOf(page, unit) {
  return tile(page, unit).evaluate((el) => (el.tagName === 'IMG' ? el : el.querySelector('img'))?.getAttribute('src') || '');
}

const seedTables = `
  INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 3);
  INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES
    ('1', 1, 0, 0, 40, 40), ('2', 1, 1, 0, 160, 40), ('3', 1, 2, 30, 280, 40);
  INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Deleted, Paid, IsClosed)
    VALUES (30, 20260314, 1200, 3, 0, 45, 0, 0, 0);`;

// A program with three tables, a logged-in first browser and a second one, for fn.
async function withPlan(fn) {
  const folder = privateCopy();
  const server = await startTorvane(folder);
  const first = await launchBrowser();
  const second = await launchBrowser();
  try {
    const page = first.context.pages()[0] || (await first.context.newPage());
    await page.goto(server.url);
    await named(page, 'btnLogin').waitFor();  // the first session made the embedded database
    sql(folder, seedTables);
    await login(page, server.url);
    await tile(page, 3).waitFor();
    const other = second.context.pages()[0] || (await second.context.newPage());
    await fn({ folder, server, page, other });
  } finally {
    await first.close();
    await second.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const busyIcon = (page, unit) => page.waitForFunction((u) => {
  const el = document.querySelector(`[data-name^="Tile_${u}_"]`);
  const img = el && (el.tagName === 'IMG' ? el : el.querySelector('img'));
  return img && /\/Busy\//.test(img.getAttribute('src') || '');
}, unit);

test('floor plan: three states with captions, the hint, and a second browser sees a table turn busy', async () => {
  await withPlan(async ({ folder, server, page, other }) => {
    for (const [unit, folderName] of [[1, 'Normal'], [2, 'NA'], [3, 'Busy']]) {
      assert.equal((await caption(page, unit).textContent()).trim(), String(unit));
      assert.match(await iconOf(page, unit), new RegExp(`/files/Graphics/${folderName}/Table_03\\.ico$`));
    }
    await tile(page, 3).click();
    await named(page, 'HinTUniPanel').waitFor({ state: 'visible' });
    await named(page, 'lblStatusText1').filter({ hasText: 'Status : Busy' }).waitFor();
    await named(page, 'lblTotalCost').filter({ hasText: '45.00' }).waitFor();
    await screenshot(page, 'floorplan-states.png');

    await login(other, server.url);
    await tile(other, 1).waitFor();
    assert.match(await iconOf(other, 1), /\/Normal\//);
    // Another session bills table 1 and publishes its new state in the same minute.
    sql(folder, `
      INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Deleted, Paid, IsClosed)
        VALUES (31, 20260314, 1201, 1, 0, 12, 0, 0, 0);
      UPDATE Units SET Status_id = 2, Bill_id = 31 WHERE Unit_id = '1';
      UPDATE CurrentUnitsInfo SET ActualStatus_ID = 2, Status_Name_e = 'Busy', Status_Hint_1_e = 'Status : Busy',
        Total_Cost = 12 WHERE Unit_id = 1;`);
    assert.match(await iconOf(other, 1), /\/Normal\//, 'nothing changes before the table is touched');
    await tile(other, 1).click();
    await busyIcon(other, 1);
    await named(other, 'lblTotalCost').filter({ hasText: '12.00' }).waitFor();
    await screenshot(other, 'floorplan-second-browser.png');
  });
});

test('floor plan: the table menu follows the state, a dragged tile keeps its place', async () => {
  await withPlan(async ({ server, page, other }) => {
    // The busy table's menu: its bill can be opened, closed and paid; it cannot be deleted.
    await tile(page, 3).click({ button: 'right' });
    await menuItem(page, 'opOpenBill').waitFor();
    const disabled = async (name) => (await menuItem(page, name).getAttribute('class')).includes('tv-disabled');
    assert.equal(await disabled('opRestBill'), true);
    assert.equal(await disabled('opOpenBill'), false);
    assert.equal(await disabled('opCloseBill'), false);
    assert.equal(await disabled('opPayments'), false);
    assert.equal(await disabled('opDelete'), true);
    await screenshot(page, 'floorplan-menu.png');
    await page.keyboard.press('Escape');

    // The free table turned to preparing here is seen so by the second browser when touched.
    await login(other, server.url);
    await tile(other, 1).waitFor();
    await tile(page, 1).click({ button: 'right' });
    await menuItem(page, 'opChangeToPreparing').click();
    await page.waitForFunction(() => /\/NA\//.test(document.querySelector('[data-name^="Tile_1_"] img')?.getAttribute('src') || ''));
    await tile(other, 1).click();
    await other.waitForFunction(() => /\/NA\//.test(document.querySelector('[data-name^="Tile_1_"] img')?.getAttribute('src') || ''));

    // Drag table 2 to the right; its place is kept for this user across a reload.
    const box = await dragRight(page, 2);
    const moved = await tile(page, 2).boundingBox();
    assert.ok(moved.x > box.x + 48, `the tile moved right (${box.x} -> ${moved.x})`);
    await login(page, server.url);
    await tile(page, 2).waitFor();
    const reloaded = await tile(page, 2).boundingBox();
    assert.ok(Math.abs(reloaded.x - moved.x) <= 1, `the tile stays where it was dropped (${moved.x}, ${reloaded.x})`);

    // In Arabic the page reads right to left, but the tiles keep their places in the room.
    const first = await tile(page, 1).boundingBox();
    await named(page, 'UniSpeedButton1').click();
    await page.waitForFunction(() => document.documentElement.dir === 'rtl');
    await named(page, 'btnLogin').click();
    await named(page, 'XUserName').fill('admin');
    await named(page, 'XPassword').fill('admin');
    await named(page, 'btnOk').click();
    await tile(page, 1).waitFor();
    assert.ok(Math.abs((await tile(page, 1).boundingBox()).x - first.x) <= 1, 'table 1 stands where it stood');
    assert.ok(Math.abs((await tile(page, 2).boundingBox()).x - reloaded.x) <= 1, 'table 2 stands where it stood');
    await tile(page, 3).click();
    await named(page, 'lblStatusText1').filter({ hasText: 'الحالة : مشغول' }).waitFor();
    await screenshot(page, 'floorplan-arabic.png');
  });
});

test('floor plan: the first drag after Lock leaves the tile, the first after Unlock moves it', async () => {
  await withPlan(async ({ server, page }) => {
    await named(page, 'btnLock').click();
    await named(page, 'btnUnlock').waitFor({ state: 'visible' });
    const before = await dragRight(page, 2);
    assert.ok(Math.abs((await tile(page, 2).boundingBox()).x - before.x) <= 1, 'a locked tile stays');

    await named(page, 'btnUnlock').click();
    await named(page, 'btnLock').waitFor({ state: 'visible' });
    await dragRight(page, 2);
    const moved = await tile(page, 2).boundingBox();
    assert.ok(moved.x > before.x + 48, `the tile moved right (${before.x} -> ${moved.x})`);
    await login(page, server.url);
    await tile(page, 2).waitFor();
    assert.ok(Math.abs((await tile(page, 2).boundingBox()).x - moved.x) <= 1, 'the place was saved');
  });
});
