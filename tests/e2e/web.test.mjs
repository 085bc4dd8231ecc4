// The web layer end to end: a test-only page in headless Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { privateCopy, startServer, demoServerPath, launchBrowser, screenshot, named } from './support.mjs';

async function withDemo(fn, args = []) {
  const folder = privateCopy();
  const server = await startServer(demoServerPath(), ['--app', folder, ...args]);
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await named(page, 'edName').waitFor();
    await fn(page);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const dialogButton = (page, result) => page.locator(`.tv-dialog button[data-result="${result}"]`);

test('type, click, confirm, blocking question and modal dialog', async () => {
  await withDemo(async (page) => {
    const edit = named(page, 'edName').locator('xpath=self::input');
    await edit.fill('Layla');
    await named(page, 'btnGreet').click();  // before the typing's change event was due
    await assert.doesNotReject(named(page, 'lblGreeting').filter({ hasText: 'Hello, Layla' }).waitFor());
    await page.waitForTimeout(400);
    assert.equal(await named(page, 'lblResult').textContent(), 'Greeted', 'the change event went first');

    // Only the allowed characters reach the phone edit.
    await named(page, 'edPhone').pressSequentially('05a5-1');
    assert.equal(await named(page, 'edPhone').inputValue(), '0551');
    await named(page, 'edPhone').pressSequentially('٣۴');  // an Arabic keyboard's digits are digits
    assert.equal(await named(page, 'edPhone').inputValue(), '055134');

    // An asynchronous confirmation answered through its callback.
    await named(page, 'btnDelete').click();
    await page.locator('.tv-dialog', { hasText: 'Delete the record?' }).waitFor();
    await dialogButton(page, 6).click();
    await named(page, 'lblResult').filter({ hasText: 'Deleted' }).waitFor();

    // A question the handler waits on: the reply carries it, the answer resumes the handler.
    await named(page, 'btnAsk').click();
    await page.locator('.tv-dialog', { hasText: 'Close the day?' }).waitFor();
    await screenshot(page, 'web-blocking-question.png');
    await dialogButton(page, 7).click();
    await named(page, 'lblResult').filter({ hasText: 'Day open' }).waitFor();
    await named(page, 'btnAsk').click();
    await dialogButton(page, 6).click();
    await named(page, 'lblResult').filter({ hasText: 'Day closed' }).waitFor();

    // A question asked inside a save is withdrawn after its time: the box closes by itself, the
    // handler does not go on, and the page says nothing was saved.
    await named(page, 'btnAskInSave').click();
    await page.locator('.tv-dialog', { hasText: 'Save the day?' }).waitFor();
    await page.locator('.tv-dialog', { hasText: 'Save the day?' }).waitFor({ state: 'detached' });
    await page.locator('.tv-dialog', { hasText: 'The question was not answered in time' }).waitFor();
    await dialogButton(page, 1).click();
    assert.equal(await named(page, 'lblResult').textContent(), 'Day closed');

    // A modal form with a callback; Enter clicks its default button.
    await named(page, 'btnDialog').click();
    const dlgEdit = named(page, 'edDlgName');
    await dlgEdit.waitFor();
    assert.equal(await dlgEdit.inputValue(), 'Layla');
    await page.locator('.tv-modal-mask').waitFor();
    const body = await page.locator('.tv-window:not(.tv-page) > .tv-body').boundingBox();
    assert.ok(body.height >= 100 && body.width >= 300, 'the dialog window has its designed size');
    await screenshot(page, 'web-modal-dialog.png');
    // The grip resizes the window, never below its minimum.
    const grip = await page.locator('.tv-window:not(.tv-page) > .tv-grip').boundingBox();
    await page.mouse.move(grip.x + 5, grip.y + 5);
    await page.mouse.down();
    await page.mouse.move(grip.x + 65, grip.y - 100, { steps: 4 });
    await page.mouse.up();
    const resized = await page.locator('.tv-window:not(.tv-page) > .tv-body').boundingBox();
    assert.ok(Math.abs(resized.width - body.width - 60) <= 2 && Math.abs(resized.height - 130) <= 1, 'wider, not below the minimum height');
    await dlgEdit.fill('Sara');
    await dlgEdit.press('Enter');
    await named(page, 'lblResult').filter({ hasText: 'Dialog OK' }).waitFor();
    assert.equal(await named(page, 'edName').inputValue(), 'Sara');
    assert.equal(await page.locator('.tv-modal-mask').count(), 0);

    // A popup menu beside a button, and a menu shortcut.
    await named(page, 'btnMenu').click();
    await page.locator('.tv-menu-item[data-name="mpGreet"]').click();
    await named(page, 'lblResult').filter({ hasText: 'Menu chosen' }).waitFor();
    await page.keyboard.press('F9');
    await named(page, 'edDlgName').waitFor();
    await page.keyboard.press('Escape');
    await named(page, 'lblResult').filter({ hasText: 'Dialog cancelled' }).waitFor();

    // The browser's own context menu is suppressed.
    const prevented = await page.evaluate(() => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      return !document.body.dispatchEvent(e);
    });
    assert.ok(prevented);
    await screenshot(page, 'web-english.png');
  });
});


// A question nobody answers is withdrawn after its time as if No were chosen: the box closes by
// itself, one box says it waited too long and nothing was done, and the handler goes on as with No.
test('a question left unanswered closes by itself, says so and counts as No', async () => {
  await withDemo(async (page) => {
    await named(page, 'btnAsk').click();
    await page.locator('.tv-dialog', { hasText: 'Close the day?' }).waitFor();
    await page.locator('.tv-dialog', { hasText: 'Close the day?' }).waitFor({ state: 'detached' });
    await page.locator('.tv-dialog', { hasText: 'The question waited too long for an answer' }).waitFor();
    await named(page, 'lblResult').filter({ hasText: 'Day open' }).waitFor();  // it came with the same reply
    assert.equal(await page.locator('.tv-dialog').count(), 1);
    await dialogButton(page, 1).click();
    assert.equal(await page.locator('.tv-dialog').count(), 0);
    await named(page, 'btnAsk').click();  // the page goes on: the next question comes and is answered
    await dialogButton(page, 6).click();
    await named(page, 'lblResult').filter({ hasText: 'Day closed' }).waitFor();
  }, ['--question-seconds', '3']);
});
test('a failed request shows the connection box and is sent again', async () => {
  await withDemo(async (page) => {
    let failed = 0;
    await page.route('**/api/event', async (route) => {
      if (failed++ === 0) return route.abort('connectionreset');
      return route.continue();
    });
    await named(page, 'edName').fill('Omar');
    await named(page, 'btnGreet').click();
    await page.locator('#connection:not([hidden])', { hasText: 'Connection Error' }).waitFor();
    assert.match(await page.locator('#connection').textContent(), /Retrying\.\.\./);
    await named(page, 'lblGreeting').filter({ hasText: 'Hello, Omar' }).waitFor();
    assert.equal(await page.locator('#connection').isHidden(), true);
  });
});

test('Arabic sessions render right to left', async () => {
  await withDemo(async (page) => {
    await named(page, 'btnLanguage').click();  // restarts the session in Arabic
    await page.waitForFunction(() => document.documentElement.dir === 'rtl');
    await named(page, 'edName').waitFor();
    assert.equal(await named(page, 'lblName').textContent(), 'الاسم');
    const label = await named(page, 'lblName').boundingBox();
    const edit = await named(page, 'edName').boundingBox();
    assert.ok(label.x > edit.x, 'the label sits right of its edit');
    const width = page.viewportSize().width;
    assert.ok(Math.abs(label.x + label.width - (width - 20)) <= 2, 'positions are measured from the right edge');
    // The room plan keeps its own geometry: its first tile stays at its left.
    const plan = await named(page, 'sbPlan').boundingBox();
    const tile = await named(page, 'tile1').boundingBox();
    assert.ok(Math.abs(tile.x - plan.x - 13) <= 2, 'tiles do not mirror');
    const font = await named(page, 'lblName').evaluate((el) => getComputedStyle(el).fontFamily);
    assert.match(font, /Noto Naskh Arabic/);
    await named(page, 'btnDelete').click();
    await page.locator('.tv-dialog[dir="rtl"]', { hasText: 'حذف السجل؟' }).waitFor();
    assert.equal(await dialogButton(page, 6).textContent(), 'نعم');
    await screenshot(page, 'web-arabic-confirm.png');
    await dialogButton(page, 7).click();
    await named(page, 'lblResult').filter({ hasText: 'Kept' }).waitFor();
    await screenshot(page, 'web-arabic.png');
  });
});
