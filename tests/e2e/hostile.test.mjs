// Script- and SQL-breaking texts met in the browser: an item named with markup, a quote and
// a statement is listed in the picker, billed, shown in the bill's lines and printed on the
// receipt as plain text; the same text typed into the table finder gets a message; none of it
// runs, no statement beyond the bill's own changes the data, and the session goes on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, tile, sql, viewerPdf, plain } from './support.mjs';

const hostile = `<img src=x onerror="window.__pwned=1">'; DELETE FROM Items;--`;

test('markup and statements in names and typed text stay text', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    sql(folder, `INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES
      (4, '${hostile.replaceAll("'", "''")}', '${hostile.replaceAll("'", "''")}', 4, 7)`);
    await login(page, server.url);

    await tile(page, 4).waitFor();
    await tile(page, 4).click({ button: 'right' });
    await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
    await named(page, 'RestInvoice').waitFor({ state: 'visible' });
    await page.keyboard.press('F7');
    const picker = named(page, 'UniFormSelectItem');
    await picker.waitFor({ state: 'visible' });
    const label = picker.locator('[data-name="G"] .tv-grid-row', { hasText: '<img src=x onerror=' });
    await label.click();
    await picker.locator('[data-name="btnOk"]').click();
    await picker.waitFor({ state: 'hidden' });
    await page.keyboard.press('F12');
    await named(page, 'G').filter({ hasText: "'; DELETE FROM Items;--" }).waitFor();
    await screenshot(page, 'hostile-bill-english.png');
    // The receipt prints the name as it is.
    await named(page, 'btnPrint_db').click();
    const { text } = await viewerPdf(page, server.url);
    assert.ok(plain(text).includes(plain(hostile)), text);  // wrapped in its column
    await page.keyboard.press('Escape');
    await named(page, 'URLFrame').waitFor({ state: 'detached' });

    // The finder: the text is looked up, not run.
    await named(page, 'x11dbSpeedButton6').click();
    await named(page, 'RestInvoice').waitFor({ state: 'hidden' });
    await named(page, 'edUnit').fill(hostile);
    await named(page, 'btnFind').click();
    await page.locator('.tv-dialog').first().waitFor();
    await screenshot(page, 'hostile-finder-english.png');
    await page.locator('.tv-dialog button').first().click();

    assert.equal(await page.evaluate(() => window.__pwned), undefined, 'no markup ran');
    assert.equal(await page.locator('img[src="x"]').count(), 0, 'no element was made from a name');
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM Items'), '4');
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM Bill_items WHERE Item_id = 4'), '1');

    // The session goes on: "Edit Bill" opens the busy table's bill again, with its line.
    await tile(page, 4).click({ button: 'right' });
    const edit = page.locator('.tv-menu-item[data-name="opOpenBill"]').first();
    await edit.waitFor({ state: 'visible' });
    await edit.click();
    await named(page, 'RestInvoice').waitFor({ state: 'visible' });
    await named(page, 'G').filter({ hasText: '<img src=x onerror=' }).waitFor();
  });
});
