// Shared by the browser tests: a private copy of the staged program folder, a server on a
// free port started from it, and headless Debian Chromium driven by playwright-core.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const artifacts = path.join(here, 'artifacts');

export function appDir() {
  const dir = process.env.TORVANE_APP_DIR || path.resolve(here, '../../build/app');
  if (!fs.existsSync(path.join(dir, 'client', 'main.js'))) throw new Error(`no staged program folder at ${dir}`);
  return dir;
}

// Copies the staged folder so that each test has its own settings and data.
export function privateCopy() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-e2e-'));
  fs.cpSync(appDir(), tmp, { recursive: true });
  return tmp;
}

// A port free on every address at this moment: the server binds them all, and a port free on
// 127.0.0.1 alone may be held on 127.81.0.x by another program.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '0.0.0.0', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Starts an executable that prints "listening <port>" once it serves; resolves with the
// base URL, the port, a promise of its exit code and a stop function. One that ends before it
// serves rejects with what it wrote to stderr (which is passed on), `portTaken` set when it
// says its port is already used.
export function startServer(executable, args, { cwd } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(executable, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error('server did not start')), 20000);
    child.on('error', reject);
    child.stderr.on('data', (d) => {
      err += d;
      process.stderr.write(d);
    });
    child.on('close', (code) => {
      clearTimeout(timer);
      const e = new Error(`server exited with ${code}: ${err.trim()}`);
      e.portTaken = /already used/.test(err);
      reject(e);
    });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        child.removeAllListeners('close');
        resolve({
          url: `http://127.0.0.1:${m[1]}/`,
          port: Number(m[1]),
          exited: new Promise((done) => child.on('exit', done)),
          stop: () => new Promise((done) => {
            if (child.exitCode !== null || child.signalCode !== null) return done();  // already gone
            child.on('exit', done);
            child.kill('SIGTERM');
          }),
        });
      }
    });
  });
}

// A program that reads its port from its folder's program ini (the staged TorvaneWeb, or a
// test server on the same start), started on a free port with the language of this client
// machine when `arabic` is given and the ini's further sections `ini`. A port another program
// took in between is tried again with another.
export async function startTorvane(folder, arabic, { executable = path.join(folder, 'TorvaneWeb'), args = [], ini = '' } = {}) {
  for (let attempt = 1; ; attempt++) {
    let text = `[Port]\nHTTP=${await freePort()}\n`;
    if (arabic !== undefined) text += `[Lang]\nRTL_127.0.0.1_0_0_0=${arabic ? 1 : 0}\n`;
    fs.writeFileSync(path.join(folder, 'TorvaneWeb.ini'), text + ini);
    try {
      return await startServer(executable, args, { cwd: folder });
    } catch (e) {
      if (!e.portTaken || attempt === 5) throw e;
    }
  }
}

export function demoServerPath() {
  return process.env.TORVANE_DEMO_SERVER || path.resolve(appDir(), '..', 'e2e', 'web_demo_server');
}

// A desktop browser; `device` may ask for another viewport, a touch screen (hasTouch,
// isMobile) and the like.
export async function launchBrowser(device = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TORVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1100, height: 720 },
    ...device,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name), fullPage: false });
}

// The element of a control by its component name.
export const named = (page, name) => page.locator(`[data-name="${name}"]`).first();

const sqlite = (folder, statements) =>
  execFileSync('sqlite3', [path.join(folder, 'files', 'Torvane.db'), statements], { encoding: 'utf8' }).trim();

// One query or a batch of statements against a private copy's embedded database.
export const sql = sqlite;

// Waits until the query gives the expected text (the browser's last event may still run).
export async function waitForSql(folder, query, expected) {
  for (let i = 0; i < 50; i++) {
    if (sqlite(folder, query) === expected) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(sqlite(folder, query), expected, query);
}

// The room a new restaurant sets up before its first bill: one free table 4, three items and
// a 15 % VAT printed on the receipt. Run once the first session has made the database.
export function setUpRoom(folder) {
  sqlite(folder, `
    INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 3);
    INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ('4', 1, 0, 0, 40, 40);
    INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES
      (1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4), (3, 'كنافة', 'Kunafa', 5, 12.5);
    DELETE FROM Settings WHERE Setting_id IN (265, 286);
    INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES
      (265, 'UseReceiptinInv', 'True', 0, -1), (286, 'Taxpercentage', '15', 0, -1);`);
}

// Runs body({ folder, server, page }) against a private staged server in the given language,
// whose first session has made the embedded database and whose room setUpRoom has laid out;
// closes the browser, stops the server and removes the folder afterwards.
export async function withRoom(arabic, body, device) {
  const folder = privateCopy();
  const server = await startTorvane(folder, arabic);
  const browser = await launchBrowser(device);
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await named(page, 'btnLogin').waitFor();  // the first session made the embedded database
    setUpRoom(folder);
    await body({ folder, server, page, browser });
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

export const tile = (page, unit) => page.locator(`[data-name^="Tile_${unit}_"]`).first();

// Waits until the tile of a table shows an icon from the given folder (Normal, Busy, NA ...).
export async function tileIcon(page, unit, folderName) {
  await page.waitForFunction(([u, f]) => {
    const el = document.querySelector(`[data-name^="Tile_${u}_"]`);
    const img = el && (el.tagName === 'IMG' ? el : el.querySelector('img'));
    return img && new RegExp(`/${f}/`).test(img.getAttribute('src') || '');
  }, [unit, folderName]);
}

export async function login(page, url) {
  await page.goto(url);
  await named(page, 'btnLogin').click();
  await named(page, 'XUserName').fill('admin');
  await named(page, 'XPassword').fill('admin');
  await named(page, 'XPassword').press('Enter');
}

// Chooses the item picker's row whose text holds name and answers OK.
export async function pick(page, name) {
  const picker = named(page, 'UniFormSelectItem');
  await picker.waitFor({ state: 'visible' });
  await picker.locator('[data-name="G"] .tv-grid-row', { hasText: name }).click();
  await picker.locator('[data-name="btnOk"]').click();
  await picker.waitFor({ state: 'hidden' });
}

// The first half of the main road, after login on the room of setUpRoom: right-click the free
// table 4, "Resturant Bill", add two teas, a coffee and a kunafa, save with F12. Leaves the bill
// form open on the saved bill (41.975 with VAT) and the tile busy.
export async function billFreeTable(page) {
  await tile(page, 4).waitFor();
  await tile(page, 4).click({ button: 'right' });
  await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
  await named(page, 'RestInvoice').waitFor({ state: 'visible' });

  await page.keyboard.press('F7');  // saves the new bill, starts a line, opens the picker
  await pick(page, 'شاي');
  await page.locator('[data-name="xQty"] input, input[data-name="xQty"]').first().fill('2');
  await page.keyboard.press('F7');  // saves the line, starts the next
  await pick(page, 'قهوة');
  await named(page, 'btn_Add_db2').click();
  await pick(page, 'كنافة');
  await page.keyboard.press('F12');
  await named(page, 'pTotalPrice').filter({ hasText: '41.975' }).waitFor();  // 23 + 4.6 + 14.375
  await tileIcon(page, 4, 'Busy');  // this session's own tile shows the table busy
}

// The PDF the report viewer shows (headless Chromium downloads it instead of showing it),
// fetched from the viewer's address: its address, its bytes and its text by pdftotext.
export async function viewerPdf(page, url, layout = false) {
  const frame = named(page, 'URLFrame').locator('iframe');
  await frame.waitFor({ state: 'attached' });
  let src = '';
  for (let i = 0; i < 50 && !src.includes('.pdf'); i++) {
    src = (await frame.getAttribute('src')) || '';
    if (!src.includes('.pdf')) await page.waitForTimeout(100);
  }
  const reply = await page.request.get(new URL(src, url).href);
  if (reply.status() !== 200) throw new Error(`viewer PDF ${src}: HTTP ${reply.status()}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-pdf-'));
  const file = path.join(dir, 'v.pdf');
  const bytes = await reply.body();
  fs.writeFileSync(file, bytes);
  const text = execFileSync('pdftotext', [...(layout ? ['-layout'] : []), file, '-'], { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  return { src, bytes, text };
}

// Text without white space and direction marks, for matching shaped Arabic.
export const plain = (text) => text.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');

// Controls whose tip is the name of the data field they stand for ("Name_a", "0|Voucher_date"):
// such a hint binds the control and is not for the user's eyes. As "window/control: tip" lines.
export function fieldTips() {
  const out = [];
  for (const win of document.querySelectorAll('.tv-window'))
    for (const el of win.querySelectorAll('.tv-ctl[title]'))
      if (/^(\d+\|)?[A-Za-z]+(_[A-Za-z]+)+$/.test(el.title)) out.push(`${win.dataset.name}/${el.dataset.name}: ${el.title}`);
  return out;
}

// Until no request is in flight or waiting in the page.
export async function settled(page) {
  await page.evaluate(async () => {
    window.tvApp ||= (await import('/client/runtime.js')).app;
  });
  await page.waitForFunction(() => !window.tvApp.busy && window.tvApp.queue.length === 0);
}
