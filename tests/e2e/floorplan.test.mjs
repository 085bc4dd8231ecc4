// The floor plan in the browser: after the login the tables show in their three states with
// their captions and a tile's hint, and a second browser sees a table turn busy when its user
// next touches it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { privateCopy, launchBrowser, screenshot, named } from './support.mjs';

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

async function startTorvane(folder) {
  const port = await freePort();
  fs.writeFileSync(path.join(folder, 'TorvaneWeb.ini'), `[Port]\nHTTP=${port}\n`);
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

// Statements on the embedded database the first session created.
function sql(folder, statements) {
  execFileSync('sqlite3', [path.join(folder, 'files', 'Torvane.db'), statements]);
}

const tile = (page, unit) => page.locator(`[data-name^="Tile_${unit}_"]:not([data-name$="_Caption"])`).first();
const caption = (page, unit) => page.locator(`[data-name^="Tile_${unit}_"][data-name$="_Caption"]`).first();

async function login(page, url) {
  await page.goto(url);
  await named(page, 'btnLogin').waitFor();
  await named(page, 'btnLogin').click();
  await named(page, 'XUserName').fill('admin');
  await named(page, 'XPassword').fill('admin');
  await named(page, 'XPassword').press('Enter');
  await named(page, 'PF1').waitFor({ state: 'visible' });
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
  const el = document.querySelector(`[data-name^="Tile_${u}_"]:not([data-name$="_Caption"])`);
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
