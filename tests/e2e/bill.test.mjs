// The main road in the browser: from the floor plan a waiter opens a free table's bill, adds
// three items with the item picker and the keyboard, saves, and prints the receipt; the PDF
// fetched from the viewer's address holds the items, the VAT and the total, in English and in
// Arabic sessions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { artifacts, privateCopy, launchBrowser, screenshot, named } from './support.mjs';

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function startTorvane(folder, arabic) {
  const port = await freePort();
  fs.writeFileSync(path.join(folder, 'TorvaneWeb.ini'),
    `[Port]\nHTTP=${port}\n[Lang]\nRTL_127.0.0.1_0_0_0=${arabic ? 1 : 0}\n`);
  const child = spawn(path.join(folder, 'TorvaneWeb'), [], { cwd: folder, stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('server did not start')), 20000);
    child.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
    child.stdout.on('data', (d) => {
      out += d;
      if (/listening \d+/.test(out)) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        resolve();
      }
    });
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    stop: () => new Promise((done) => {
      if (child.exitCode !== null) return done();
      child.on('exit', done);
      child.kill('SIGTERM');
    }),
  };
}

const sql = (folder, statements) => execFileSync('sqlite3', [path.join(folder, 'files', 'Torvane.db'), statements]);

const seed = `
  INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 3);
  INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ('4', 1, 0, 0, 40, 40);
  INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES
    (1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4), (3, 'كنافة', 'Kunafa', 5, 12.5);
  DELETE FROM Settings WHERE Setting_id IN (265, 286);
  INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES
    (265, 'UseReceiptinInv', 'True', 0, -1), (286, 'Taxpercentage', '15', 0, -1);`;

// Chooses the picker's row whose text holds name and answers OK.
async function pick(page, name) {
  const picker = named(page, 'UniFormSelectItem');
  await picker.waitFor({ state: 'visible' });
  await picker.locator('[data-name="G"] label', { hasText: name }).click();
  await picker.locator('[data-name="btnOk"]').click();
  await picker.waitFor({ state: 'hidden' });
}

async function billTable(page, server, shot) {
  await page.goto(server.url);
  await named(page, 'btnLogin').click();
  await named(page, 'XUserName').fill('admin');
  await named(page, 'XPassword').fill('admin');
  await named(page, 'XPassword').press('Enter');
  const tile = page.locator('[data-name^="Tile_4_"]:not([data-name$="_Caption"])').first();
  await tile.waitFor();
  await tile.click({ button: 'right' });
  await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
  const form = named(page, 'RestInvoice');
  await form.waitFor({ state: 'visible' });

  await page.keyboard.press('F7');  // saves the new bill, starts a line, opens the picker
  await pick(page, 'شاي');
  await page.locator('[data-name="xQty"] input, input[data-name="xQty"]').first().fill('2');
  await page.keyboard.press('F7');  // saves the line, starts the next
  await pick(page, 'قهوة');
  await named(page, 'btn_Add_db2').click();
  await pick(page, 'كنافة');
  await page.keyboard.press('F12');
  await named(page, 'pTotalPrice').filter({ hasText: '41.975' }).waitFor();  // 23 + 4.6 + 14.375
  await page.waitForFunction(() => {
    const el = document.querySelector('[data-name^="Tile_4_"]:not([data-name$="_Caption"])');
    const img = el && (el.tagName === 'IMG' ? el : el.querySelector('img'));
    return img && /\/Busy\//.test(img.getAttribute('src') || '');
  });  // this session's own tile shows the table busy
  await screenshot(page, `${shot}-form.png`);

  await named(page, 'btnPrint_db').click();
  const frame = named(page, 'URLFrame').locator('iframe');
  await frame.waitFor({ state: 'attached' });
  let src = '';
  for (let i = 0; i < 50 && !src.includes('.pdf'); i++) {
    src = (await frame.getAttribute('src')) || '';
    if (!src.includes('.pdf')) await page.waitForTimeout(100);
  }
  await screenshot(page, `${shot}-viewer.png`);
  const reply = await page.request.get(new URL(src, server.url).href);
  assert.equal(reply.status(), 200);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-bill-'));
  const pdf = path.join(dir, 'receipt.pdf');
  fs.writeFileSync(pdf, await reply.body());
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  fs.mkdirSync(artifacts, { recursive: true });
  fs.copyFileSync(pdf, path.join(artifacts, `${shot}.pdf`));
  fs.rmSync(dir, { recursive: true, force: true });
  return text;
}

for (const arabic of [false, true]) {
  test(`bill a free table and print its receipt (${arabic ? 'Arabic' : 'English'})`, async () => {
    const folder = privateCopy();
    const server = await startTorvane(folder, arabic);
    const browser = await launchBrowser();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      await page.goto(server.url);
      await named(page, 'btnLogin').waitFor();  // the first session made the embedded database
      sql(folder, seed);
      const text = await billTable(page, server, arabic ? 'bill-arabic' : 'bill-english');
      const flat = text.replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
      for (const s of ['36.50', '5.48', '41.98', '20.00']) assert.ok(flat.includes(s), `${s} in:\n${text}`);
      if (arabic) assert.match(flat.replace(/\s/g, ''), /شاي/);
      else for (const s of ['Tea', 'Coffee', 'Kunafa', 'VAT 15 %']) assert.ok(flat.includes(s), `${s} in:\n${text}`);
    } finally {
      await browser.close();
      await server.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}
