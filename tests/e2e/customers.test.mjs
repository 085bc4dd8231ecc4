// The setup screens in the browser: from the "Setup data" menu the customers list adds a
// customer through the details form (an address too long for it is refused by its name first)
// and prints the list; the tables list adds a table, whose tile shows on the floor plan at
// once; the same road in an Arabic session.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, login, named, screenshot, tile, viewerPdf, plain } from './support.mjs';

const input = (page, name) => page.locator(`[data-name="${name}"] input, [data-name="${name}"] textarea, input[data-name="${name}"], textarea[data-name="${name}"]`).first();

async function openSetup(page, item) {
  await named(page, 'btnc_Setupdata').click();
  await page.locator(`.tv-menu-item[data-name="${item}"]`).click();
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  const name = arabic ? 'سارة الحربي' : 'Sara Harbi';
  test(`customers and tables from the setup menu (${lang})`, async () => {
    await withRoom(arabic, async ({ server, page }) => {
      await login(page, server.url);
      await tile(page, 4).waitFor();

      await openSetup(page, 'mCustomers');
      const list = named(page, 'CustList');
      await list.waitFor({ state: 'visible' });
      await list.locator('[data-name="btnAdd"]').click();
      const details = named(page, 'CusTuniEdit');
      await details.waitFor({ state: 'visible' });
      await input(page, arabic ? 'xName_a' : 'xName_e').fill(name);
      await input(page, 'xPhone').fill('0551234567');
      // An address too long for its column: the one box names the Address, whose label stands
      // at the memo's first line below the credit limit's row.
      const address = input(page, 'xShip_addr');
      await address.fill('a'.repeat(251));
      await details.locator('[data-name="btnSave_db1"]').click();
      const boxes = page.locator('.tv-dialog .tv-dialog-text');
      await boxes.first().waitFor();
      assert.equal(await boxes.count(), 1, 'one failure, one box');
      assert.equal(await boxes.first().textContent(), arabic
        ? "النص فى الحقل 'العنوان' طويل جداً: 251 حرفاً، والمسموح 250 على الأكثر."
        : "The text for field 'Address' is too long: 251 characters, at most 250 allowed.");
      await page.locator('.tv-dialog button').first().click();
      await address.fill('King road');
      await screenshot(page, `customers-details-${lang}.png`);
      await details.locator('[data-name="btnSave_db1"]').click();
      await details.locator('[data-name="btnPrint"]').click();
      assert.ok((await viewerPdf(page, server.url)).text.includes('0551234567'), 'the printed details show the phone');
      await page.keyboard.press('Escape');
      await details.locator('[data-name="btnClose"]').click();
      await details.waitFor({ state: 'hidden' });
      await list.locator('[data-name="G"]', { hasText: name }).waitFor();
      await screenshot(page, `customers-list-${lang}.png`);

      await list.locator('[data-name="btnPrint"]').click();
      const pdf = await viewerPdf(page, server.url);
      assert.ok(plain(pdf.text).includes(plain(arabic ? 'سجلات النزلاء' : 'Customers list')) || pdf.text.includes('Customers'),
        'the printed list has its title');
      assert.ok(pdf.text.includes('0551234567'), 'the printed list shows the new customer');
      await page.keyboard.press('Escape');

      await openSetup(page, 'mtablesList');
      const tables = named(page, 'TablesList');
      await tables.waitFor({ state: 'visible' });
      await tables.locator('[data-name="btnAdd_DB"]').click();
      await page.waitForFunction(() => {
        const e = document.querySelector('[data-name="xUnit_id"] input, input[data-name="xUnit_id"]');
        return e && e.value === '5';  // the next table number is offered
      });
      await tables.locator('[data-name="btnSave_DB"]').click();
      await tile(page, 5).waitFor();  // the new table is on the floor plan at once
      await screenshot(page, `tables-list-${lang}.png`);
      await tables.locator('[data-name="btnPrint"]').click();
      assert.ok(plain((await viewerPdf(page, server.url)).text).includes(plain(arabic ? 'قائمة الطاولات' : 'Tables list')));
      await page.keyboard.press('Escape');

      await openSetup(page, 'mtablesTypes');
      const types = named(page, 'TablesTypes');
      await types.waitFor({ state: 'visible' });
      await types.locator('[data-name="btnImage"]').click();
      const picker = named(page, 'SelectUniTUNIImage');
      await picker.waitFor({ state: 'visible' });
      await picker.locator('[data-name="Img5"]').click();
      await screenshot(page, `tables-types-icons-${lang}.png`);
      await picker.locator('[data-name="btnOk"]').click();
      await types.locator('[data-name="btnSave_DB"]').click();
      await types.locator('[data-name="btnPrint"]').click();
      assert.ok(plain((await viewerPdf(page, server.url)).text).includes(plain(arabic ? 'أنواع الطاولات' : 'Tables types')));
    });
  });
}
