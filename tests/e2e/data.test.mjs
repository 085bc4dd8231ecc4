// The data controls end to end: a grid of 10,000 rows scrolled and edited in place in
// English and in Arabic, a tile dragged on a grid, and a label width the server measured.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { privateCopy, startServer, appDir, launchBrowser, screenshot, named } from './support.mjs';

const dataServer = () => process.env.TORVANE_DATA_DEMO_SERVER || path.resolve(appDir(), '..', 'e2e', 'web_data_demo_server');

async function withDemo(args, fn) {
  const folder = privateCopy();
  const server = await startServer(dataServer(), ['--app', folder, ...args]);
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await named(page, 'G').locator('.tv-grid-row').first().waitFor();
    await fn(page);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const row = (page, r) => named(page, 'G').locator(`.tv-grid-row[data-row="${r}"]`);
const cell = (page, r, c) => row(page, r).locator(`.tv-grid-cell[data-col="${c}"]`);

async function scrollToEnd(page) {
  const body = named(page, 'G').locator('.tv-grid-body');
  // Scroll in steps as a user would; rows arrive by pages as they come into view.
  for (let i = 0; i < 12; i++) await body.evaluate((el, k) => { el.scrollTop = (el.scrollHeight * k) / 12; }, i + 1);
  await cell(page, 9999, 0).filter({ hasText: '10000' }).waitFor();
}

async function editName(page, r, text) {
  await cell(page, r, 1).click();
  await page.keyboard.press('F2');
  const editor = named(page, 'G').locator('.tv-grid-editor');
  await editor.waitFor();
  await editor.fill(text);
  await editor.press('Enter');
  await named(page, 'lblPost').filter({ hasText: `Posted ${r + 1} ${text}` }).waitFor();
  assert.equal(await cell(page, r, 1).textContent(), text);
}

// The server's measure of a label matches what the browser drew.
async function sameWidth(page) {
  const drawn = await named(page, 'lblMeasure').evaluate((el) => el.getBoundingClientRect().width);
  const measured = Number(await named(page, 'lblWidth').textContent());
  assert.ok(Math.abs(drawn - measured) <= 2, `browser ${drawn} px, server ${measured} px`);
}

test('a grid of 10,000 rows scrolls and edits a cell in English', async () => {
  await withDemo([], async (page) => {
    assert.equal(await named(page, 'G').locator('.tv-grid-title').first().textContent(), 'Item #');
    assert.ok((await named(page, 'G').locator('.tv-grid-row').count()) < 80, 'only the rows in view are drawn');
    await scrollToEnd(page);
    await editName(page, 9995, 'Edited tea');
    // The dataset's cursor followed the click, and arrow keys move it.
    await named(page, 'lblCurrent').filter({ hasText: 'Edited tea' }).waitFor();
    await page.keyboard.press('ArrowUp');
    await named(page, 'lblCurrent').filter({ hasText: 'Item 9995' }).waitFor();
    assert.equal(await cell(page, 9998, 3).textContent(), '\u2713');
    await screenshot(page, 'data-grid-english.png');
  });
});

test('the same grid in Arabic: right to left, edited in Arabic', async () => {
  await withDemo(['--arabic'], async (page) => {
    assert.equal(await page.evaluate(() => document.documentElement.dir), 'rtl');
    const titles = named(page, 'G').locator('.tv-grid-title');
    assert.equal(await titles.first().textContent(), 'رقم الصنف');
    const first = await titles.nth(0).boundingBox();
    const second = await titles.nth(1).boundingBox();
    assert.ok(first.x > second.x, 'the first column stands at the right');
    await scrollToEnd(page);
    await editName(page, 9990, 'شاي بالنعناع');
    await screenshot(page, 'data-grid-arabic.png');
    await sameWidth(page);
  });
});

test('a dragged tile snaps to the grid and reports where it was dropped', async () => {
  await withDemo([], async (page) => {
    const tile = named(page, 'tile');
    const box = await tile.boundingBox();
    await page.mouse.move(box.x + 10, box.y + 10);
    await page.mouse.down();
    await page.mouse.move(box.x + 25, box.y + 35, { steps: 4 });
    await page.mouse.move(box.x + 40, box.y + 60, { steps: 4 });  // 30 right, 50 down
    await page.mouse.up();
    await named(page, 'lblDrop').filter({ hasText: 'Dropped at 72,72' }).waitFor();
    const after = await tile.boundingBox();
    assert.equal(Math.round(after.x - box.x), 24);
    assert.equal(Math.round(after.y - box.y), 48);
    await screenshot(page, 'data-drag.png');

    await sameWidth(page);
  });
});

test('a tree node is chosen by click and by keys', async () => {
  await withDemo([], async (page) => {
    const tree = named(page, 'Tree');
    await tree.locator('.tv-tree-line', { hasText: '11:User 11' }).click();
    await named(page, 'lblTree').filter({ hasText: 'Chosen 11' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await named(page, 'lblTree').filter({ hasText: 'Chosen 12' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await named(page, 'lblTree').filter({ hasText: 'Chosen 3' }).waitFor();
    await page.keyboard.press('ArrowLeft');  // closes the group: its users go from view
    assert.equal(await tree.locator('.tv-tree-line', { hasText: '31:User 31' }).count(), 0);
    await screenshot(page, 'data-tree.png');
  });
});

test('an upload is checked by its bytes on the server', async () => {
  await withDemo([], async (page) => {
    const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64)]);
    const choose = async (name, buffer) => {
      await named(page, 'btnUpload').click();
      const dialog = page.locator('.tv-upload-dialog');
      await dialog.waitFor();
      await dialog.locator('input[type=file]').setInputFiles({ name, mimeType: 'image/png', buffer });
      await dialog.locator('button[data-result="1"]').click();
    };
    await choose('logo.png', png);
    await named(page, 'lblUpload').filter({ hasText: 'Uploaded logo.png 72' }).waitFor();
    await choose('virus.png', Buffer.from('MZ this is not a picture'));
    await page.locator('.tv-dialog', { hasText: 'This type of file is not allowed.' }).waitFor();
    await screenshot(page, 'data-upload-refused.png');
  });
});
