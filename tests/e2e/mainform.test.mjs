// The application in the browser: a new browser gets the main page with its login, the
// administrator logs in and sees the menus in English, then switches to Arabic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { privateCopy, launchBrowser, screenshot, named, startTorvane } from './support.mjs';

test('login as the administrator, menus in English, then Arabic right to left, then End Program', async () => {
  const folder = privateCopy();
  const server = await startTorvane(folder);
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url);
    await named(page, 'btnLogin').waitFor();
    assert.equal(await named(page, 'PF1').isVisible(), false, 'no toolbar before the login');
    // Nor its menus: the End Program shortcut of a page nobody logged into ends nothing.
    await page.keyboard.press('Alt+X');
    const early = await Promise.race([server.exited, new Promise((r) => setTimeout(() => r('running'), 1500))]);
    assert.equal(early, 'running', 'the server goes on');
    await named(page, 'btnLogin').click();
    await named(page, 'XUserName').waitFor();
    await screenshot(page, 'mainform-login.png');

    // A wrong password is refused with the dialog's message.
    await named(page, 'XUserName').fill('admin');
    await named(page, 'XPassword').fill('wrong');
    await named(page, 'btnOk').click();
    await page.locator('.tv-dialog', { hasText: 'Incorrect user name or password.' }).waitFor();
    await page.locator('.tv-dialog button').first().click();

    await named(page, 'XPassword').fill('admin');
    await named(page, 'XPassword').press('Enter');
    await named(page, 'PF1').waitFor({ state: 'visible' });
    await named(page, 'xLogedin').filter({ hasText: 'User logged in :admin' }).waitFor();
    assert.equal(await named(page, 'btnc_Setupdata').textContent(), 'Setup data');
    await named(page, 'btnc_Systemcontrol').click();
    await page.locator('.tv-menu-item[data-name="mChangeUser"]', { hasText: 'Change Current user' }).waitFor();
    await screenshot(page, 'mainform-english.png');
    await page.keyboard.press('Escape');

    await named(page, 'UniSpeedButton1').click();  // restarts the session in Arabic
    await page.waitForFunction(() => document.documentElement.dir === 'rtl');
    await named(page, 'btnLogin').filter({ hasText: 'دخول' }).waitFor();
    await named(page, 'btnLogin').click();
    await named(page, 'XUserName').fill('admin');
    await named(page, 'XPassword').fill('admin');
    await named(page, 'btnOk').click();
    await named(page, 'PF1').waitFor({ state: 'visible' });
    assert.equal((await named(page, 'btnc_Setupdata').textContent()).trim(), 'التجهيز');
    await named(page, 'btnc_Setupdata').click();
    await page.locator('.tv-menu-item[data-name="mCustomers"]', { hasText: 'العملاء' }).waitFor();
    const login = await named(page, 'UniSpeedButton1').boundingBox();
    const logo = await named(page, 'ImgLogo').boundingBox();
    assert.ok(logo.x > login.x, 'the logo sits on the right in Arabic');
    await screenshot(page, 'mainform-arabic.png');
    await page.keyboard.press('Escape');

    // "End Program" ends the server once its reply has reached the browser.
    await named(page, 'btnc_Systemcontrol').click();
    await page.locator('.tv-menu-item[data-name="mEndProgram"]').click();
    const code = await Promise.race([server.exited, new Promise((r) => setTimeout(() => r('running'), 10000))]);
    assert.equal(code, 0, 'the server process ended normally');
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
