// Receipt layout in the browser: from the general settings the administrator opens the bill
// receipt options, narrows the receipt to 58 mm with a header line and previews the sample
// bill; the templates and the settings keep the new layout. The dialog also opens in Arabic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { withRoom, login, named, screenshot, sql, viewerPdf, plain } from './support.mjs';

const input = (scope, name) => scope.locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();

async function openReceiptOptions(page) {
  await named(page, 'PF1').waitFor({ state: 'visible' });
  await named(page, 'btnc_Systemcontrol').click();
  await page.locator('.tv-menu-item[data-name="mGeneralsetting"]').click();
  const settings = named(page, 'SettingsGeneral');
  await settings.waitFor({ state: 'visible' });
  await settings.locator('.tv-tab[data-name="Pg__General"]').click();
  await named(page, 'btnRecieptOption').click();
  const dlg = named(page, 'RecieptOptions');
  await dlg.waitFor({ state: 'visible' });
  return dlg;
}

for (const arabic of [false, true]) {
  test(`receipt options narrow the bill receipt and preview it (${arabic ? 'Arabic' : 'English'})`, async () => {
    await withRoom(arabic, async ({ folder, server, page }) => {
      await login(page, server.url);
      const dlg = await openReceiptOptions(page);
      await input(dlg, 'txtRecieptWidth').fill('58');
      await input(dlg, 'txtHeader1').fill('Palm Cafe');
      await screenshot(page, `receipt-options${arabic ? '-arabic' : ''}.png`);
      await named(page, 'btnPreview').click();
      const { text } = await viewerPdf(page, server.url);
      assert.match(text, /Palm Cafe/);
      assert.ok(plain(text).includes(arabic ? 'سمك' : 'Fish'), text);

      const template = fs.readFileSync(path.join(folder, 'files', 'Reports', arabic ? 'RestInvoiceR.xml' : 'RestInvoiceR_e.xml'), 'utf8');
      assert.match(template, /<Page [^>]*paperWidth="58"/);
      assert.equal(sql(folder, 'SELECT Setting_value FROM Settings WHERE Setting_id = 266;'), '58');
      await screenshot(page, `receipt-preview${arabic ? '-arabic' : ''}.png`);
    });
  });
}
