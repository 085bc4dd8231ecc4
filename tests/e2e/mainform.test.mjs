// The application in the browser: a new browser gets the main page with its login, the
// administrator logs in and sees the menus in English, then switches to Arabic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { privateCopy, launchBrowser, screenshot, named, sql, startTorvane } from './support.mjs';

// Whether the server is still up a while after the last action.
async function stillRunning(server, ms = 1500) {
  return (await Promise.race([server.exited, new Promise((r) => setTimeout(() => r('running'), ms))])) === 'running';
}

async function logIn(page, user, password) {
  await named(page, 'btnLogin').click();
  await named(page, 'XUserName').fill(user);
  await named(page, 'XPassword').fill(password);
  await named(page, 'XPassword').press('Enter');
  await named(page, 'PF1').waitFor({ state: 'visible' });
}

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
    assert.equal(await stillRunning(server), true, 'the server goes on');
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

    // "End Program" asks the administrator first, in the session's language: No keeps the
    // server; Yes ends it once its reply has reached the browser.
    await named(page, 'btnc_Systemcontrol').click();
    await page.locator('.tv-menu-item[data-name="mEndProgram"]').click();
    const question = page.locator('.tv-dialog', { hasText: 'انهاء البرنامج يوقفه لجميع المستخدمين' });
    await question.filter({ hasText: 'المسجلون الآن: مستخدم واحد.' }).waitFor();
    await question.getByRole('button', { name: 'لا', exact: true }).click();
    assert.equal(await stillRunning(server), true, 'No keeps the server');
    await named(page, 'PF1').waitFor({ state: 'visible' });
    await page.keyboard.press('Alt+X');
    await question.getByRole('button', { name: 'نعم', exact: true }).click();
    const code = await Promise.race([server.exited, new Promise((r) => setTimeout(() => r('running'), 10000))]);
    assert.equal(code, 0, 'the server process ended normally');
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// A waiter saved with the default flags (every administrative flag) is no administrator: End
// Program by the shortcut, the exit image or the menu only takes the waiter's own page back to
// its login, while the administrator's page and the server go on.
test('End Program of a waiter ends only that page', async () => {
  const folder = privateCopy();
  const server = await startTorvane(folder, false);
  const admin = await launchBrowser();
  const waiter = await launchBrowser();
  try {
    const a = admin.context.pages()[0] || (await admin.context.newPage());
    await a.goto(server.url);
    await named(a, 'btnLogin').waitFor();  // the database is made
    sql(folder, `
      INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (3, 0, 'Waiters', 4095);
      INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features)
        SELECT 4, 3, 'waiter', User_pass, 4095 FROM secUsers WHERE User_name = 'admin';`);
    await logIn(a, 'admin', 'admin');

    const w = waiter.context.pages()[0] || (await waiter.context.newPage());
    await w.goto(server.url);
    const ends = [
      ['Alt+X', () => w.keyboard.press('Alt+X')],
      ['the exit image', () => named(w, 'UniImage1').click()],
      ['the menu', async () => {
        await named(w, 'btnc_Systemcontrol').click();
        await w.locator('.tv-menu-item[data-name="mEndProgram"]').click();
      }],
    ];
    for (const [how, end] of ends) {
      await logIn(w, 'waiter', 'admin');
      await named(w, 'xLogedin').filter({ hasText: 'User logged in :waiter' }).waitFor();
      await end();
      await named(w, 'PF1').waitFor({ state: 'hidden' });
      await named(w, 'btnLogin').waitFor();
      assert.equal(await w.locator('.tv-dialog').count(), 0, `no question for the waiter (${how})`);
      assert.equal(await stillRunning(server, 800), true, `the server goes on after ${how}`);
    }
    await screenshot(w, 'mainform-waiter-ended.png');

    // The administrator's page is still logged in, and is asked, counting only itself now.
    await named(a, 'UniImage1').click();
    const question = a.locator('.tv-dialog', { hasText: 'End Program stops the program for every user' });
    await question.filter({ hasText: 'logged in now: 1 user.' }).waitFor();
    await screenshot(a, 'mainform-end-question.png');
    await question.getByRole('button', { name: 'No', exact: true }).click();
    assert.equal(await stillRunning(server), true, 'No keeps the server');
    await named(a, 'PF1').waitFor({ state: 'visible' });
  } finally {
    await admin.close();
    await waiter.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
