// The main road in the browser: from the floor plan a waiter opens a free table's bill, adds
// three items with the item picker and the keyboard, saves, and prints the receipt; the PDF
// fetched from the viewer's address holds the items, the VAT and the total, in English and in
// Arabic sessions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  artifacts, withRoom, screenshot, named, login, billFreeTable, viewerPdf,
} from './support.mjs';

async function billTable(page, server, shot) {
  await login(page, server.url);
  await billFreeTable(page);
  await screenshot(page, `${shot}-form.png`);

  await named(page, 'btnPrint_db').click();
  const { bytes, text } = await viewerPdf(page, server.url, true);
  await screenshot(page, `${shot}-viewer.png`);
  fs.mkdirSync(artifacts, { recursive: true });
  fs.writeFileSync(path.join(artifacts, `${shot}.pdf`), bytes);
  return text;
}

for (const arabic of [false, true]) {
  test(`bill a free table and print its receipt (${arabic ? 'Arabic' : 'English'})`, async () => {
    await withRoom(arabic, async ({ server, page }) => {
      const text = await billTable(page, server, arabic ? 'bill-arabic' : 'bill-english');
      const flat = text.replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
      for (const s of ['36.50', '5.48', '41.98', '20.00']) assert.ok(flat.includes(s), `${s} in:\n${text}`);
      if (arabic) assert.match(flat.replace(/\s/g, ''), /شاي/);
      else for (const s of ['Tea', 'Coffee', 'Kunafa', 'VAT 15 %']) assert.ok(flat.includes(s), `${s} in:\n${text}`);
    });
  });
}
