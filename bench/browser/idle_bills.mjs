// Events per second that idle open bills send: N pages (one headless Chromium, a session
// each) log in as the administrator, each opens the bill of its own table and then nobody
// touches anything; the events the pages post are counted for a while. With --closed each
// bill is closed first, so that its banner blinks.
//   node bench/browser/idle_bills.mjs [--bills 50] [--seconds 10] [--closed]
// The staged program comes from TORVANE_APP_DIR (build/app by default); playwright-core from
// tests/e2e (npm ci there first).
import { privateCopy, startTorvane, launchBrowser, setUpRoom, sql, named, tile, login } from '../../tests/e2e/support.mjs';
import fs from 'node:fs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at < 0 ? fallback : Number(process.argv[at + 1]);
};
const bills = option('bills', 50);
const seconds = option('seconds', 10);
const closed = process.argv.includes('--closed');

const folder = privateCopy();
const server = await startTorvane(folder, false);
const browser = await launchBrowser({ viewport: { width: 1280, height: 800 } });
try {
  const first = browser.context.pages()[0] || (await browser.context.newPage());
  await first.goto(server.url);
  await named(first, 'btnLogin').waitFor();  // the first session made the database
  setUpRoom(folder);
  const rows = Array.from({ length: bills }, (_, i) => `('${i + 10}', 1, 0, 0, ${40 + (i % 10) * 100}, ${140 + Math.floor(i / 10) * 100})`);
  sql(folder, `INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ${rows.join(', ')}`);

  let events = 0;
  const pages = [];
  for (let i = 0; i < bills; i++) {
    const page = i ? await browser.context.newPage() : first;
    page.on('request', (r) => { if (r.url().includes('/api/event')) events++; });
    await login(page, server.url);
    await tile(page, i + 10).click({ button: 'right' });
    await page.locator('.tv-menu-item[data-name="opRestBill"]').click();
    await named(page, 'RestInvoice').waitFor({ state: 'visible' });
    await page.keyboard.press('F7');  // a bill of its own with one line
    const picker = named(page, 'UniFormSelectItem');
    await picker.locator('[data-name="G"] .tv-grid-row', { hasText: 'شاي' }).click();
    await picker.locator('[data-name="btnOk"]').click();
    await picker.waitFor({ state: 'hidden' });
    await page.keyboard.press('F12');
    await named(page, 'pTotalPrice').filter({ hasText: '11.5' }).waitFor();
    pages.push(page);
  }
  if (closed) {
    sql(folder, 'UPDATE Bill SET IsClosed = 1');
    for (const page of pages) {
      await page.locator('[data-name="RestInvoice"] [data-name="btnRefresh"]').click();
      await named(page, 'pBllClosed').waitFor({ state: 'visible' });
    }
  }
  await new Promise((r) => setTimeout(r, 2000));
  events = 0;
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const rate = events / seconds;
  console.log(`${bills} idle ${closed ? 'closed' : 'open'} bills: ${events} events in ${seconds} s, ${rate.toFixed(1)} events/s`);
} finally {
  await browser.close();
  await server.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
