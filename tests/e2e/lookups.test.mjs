// The lookup editors in the browser: a new menu category and a new order note typed into
// their grids from the Setup menu, in English and then in Arabic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, login, named, screenshot, sql, waitForSql } from './support.mjs';

const inForm = (page, form, name) => named(page, form).locator(`[data-name="${name}"]`).first();

async function openFromSetupMenu(page, item, form) {
  await named(page, 'btnc_Setupdata').click();
  await page.locator(`.tv-menu-item[data-name="${item}"]`).click();
  await named(page, form).waitFor({ state: 'visible' });
}

// Adds a row with the Add button and types text into one column of the new row.
async function addRow(page, form, grid, col, text) {
  await inForm(page, form, 'btnAdd').click();
  // The new row stands at the cursor, as the current row of a grid in insert state.
  await named(page, form).locator(`[data-name="${grid}"].tv-grid-editing`).waitFor();
  await inForm(page, form, grid).locator(`.tv-grid-row.tv-current .tv-grid-cell[data-col="${col}"]`).click();
  await page.keyboard.press('F2');
  const editor = inForm(page, form, grid).locator('.tv-grid-editor');
  await editor.waitFor();
  await editor.fill(text);
  await editor.press('Enter');
}

test('a new category and a new order note from the Setup menu, in English', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await named(page, 'PF1').waitFor({ state: 'visible' });

    await openFromSetupMenu(page, 'mItemsTypes', 'ItemsTypes');
    await inForm(page, 'ItemsTypes', 'G').locator('.tv-grid-row').nth(5).waitFor();
    await addRow(page, 'ItemsTypes', 'G', 2, 'Soups');
    await waitForSql(folder, 'SELECT Name_a || "|" || Name_e FROM Items_Cat WHERE Item_id = 7', 'Soups|Soups');
    // Drinks is used by the tea: its delete is refused.
    await inForm(page, 'ItemsTypes', 'G').locator('.tv-grid-row', { hasText: 'Drinks' }).locator('.tv-grid-cell[data-col="2"]').click();
    await inForm(page, 'ItemsTypes', 'btnDelete').click();
    await page.locator('.tv-dialog', { hasText: 'already deployed' }).waitFor();
    await screenshot(page, 'lookups-items-types.png');
    await page.locator('.tv-dialog button').first().click();
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM Items_Cat'), '7');
    await inForm(page, 'ItemsTypes', 'btnClose').click();

    await openFromSetupMenu(page, 'mSettupprogramlists', 'SetupList');
    await inForm(page, 'SetupList', 'G').locator('.tv-grid-row[data-row="1"] .tv-grid-cell[data-col="2"]').click();
    await inForm(page, 'SetupList', 'G2').locator('.tv-grid-row', { hasText: 'Hurry up!' }).waitFor();
    await addRow(page, 'SetupList', 'G2', 2, 'No ice');
    await waitForSql(folder, 'SELECT Name_a || "|" || Name_e FROM Lists WHERE List_Id = 4 AND Item_Id = 2', 'No ice|No ice');
    await screenshot(page, 'lookups-setup-list.png');
  });
});

test('the same editors in Arabic, right to left', async () => {
  await withRoom(true, async ({ folder, server, page }) => {
    await login(page, server.url);
    await named(page, 'PF1').waitFor({ state: 'visible' });
    await openFromSetupMenu(page, 'mItemsTypes', 'ItemsTypes');
    await inForm(page, 'ItemsTypes', 'CaptionPanel').filter({ hasText: 'أنواع الأصناف' }).waitFor();
    await addRow(page, 'ItemsTypes', 'G', 1, 'شوربات');
    await waitForSql(folder, 'SELECT Name_e FROM Items_Cat WHERE Item_id = 7', 'شوربات');
    await screenshot(page, 'lookups-items-types-arabic.png');
    await inForm(page, 'ItemsTypes', 'btnClose').click();

    await openFromSetupMenu(page, 'mSettupprogramlists', 'SetupList');
    const titles = inForm(page, 'SetupList', 'G2').locator('.tv-grid-title');
    assert.equal((await titles.nth(0).textContent()).trim(), '#');
    assert.ok((await titles.nth(0).boundingBox()).x > (await titles.nth(1).boundingBox()).x, 'the number stands at the right');
    await screenshot(page, 'lookups-setup-list-arabic.png');
  });
});
