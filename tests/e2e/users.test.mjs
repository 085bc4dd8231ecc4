// Users and groups in the browser: the administrator adds a user to the first group with no
// screen allowed to open; that user logs in and the users window stays shut for them. The
// window and the user dialog also open right to left in Arabic. The general settings keep a
// VAT percentage with decimals and an uploaded logo.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { withRoom, login, named, screenshot, sql } from './support.mjs';

// A 1 x 1 PNG picture.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');

const input = (scope, name) => scope.locator(`[data-name="${name}"] input, input[data-name="${name}"]`).first();

async function openUsersWindow(page) {
  await named(page, 'PF1').waitFor({ state: 'visible' });
  await named(page, 'btnc_Systemcontrol').click();
  await page.locator('.tv-menu-item[data-name="mSecurity"]').click();
}

test('a new user without rights to open screens cannot open the users window at the next login', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await openUsersWindow(page);
    const win = named(page, 'GroupsUsersSec');
    await win.locator('.tv-tree-line', { hasText: '2:admin' }).waitFor();
    await win.locator('.tv-tree-line').first().click();  // the group
    await named(page, 'btnAddUser').click();
    const dlg = named(page, 'UserDetails');
    await dlg.waitFor({ state: 'visible' });
    await input(dlg, 'xUser_name').fill('Nour');
    await input(dlg, 'xUser_pass').fill('s3cret');
    await input(dlg, 'xpass').fill('other');
    await named(page, 'btnSave').click();
    await page.locator('.tv-dialog', { hasText: 'Password not the same' }).waitFor();
    await page.locator('.tv-dialog button').first().click();
    await input(dlg, 'xpass').fill('s3cret');
    // Ticking "Operate All" and unticking it again leaves no screen to open.
    await named(page, 'xOperateAll').click();
    await named(page, 'xOperateAll').click();
    await screenshot(page, 'users-new-user.png');
    await dlg.locator('[data-name="btnSave"]').click();
    await dlg.waitFor({ state: 'hidden' });
    await win.locator('.tv-tree-line', { hasText: '3:Nour' }).waitFor();
    assert.equal(sql(folder, 'SELECT COUNT(*) FROM secUsersList WHERE User_id = 3 AND Features = 14;'),
      sql(folder, 'SELECT COUNT(*) FROM secUsersList WHERE User_id = 3;'));

    await page.keyboard.press('Escape');
    await named(page, 'btnc_Systemcontrol').click();
    await page.locator('.tv-menu-item[data-name="mChangeUser"]').click();
    await named(page, 'btnLogin').click();
    await named(page, 'XUserName').fill('Nour');
    await named(page, 'XPassword').fill('s3cret');
    await named(page, 'XPassword').press('Enter');
    await named(page, 'xLogedin').filter({ hasText: 'Nour' }).waitFor();
    await openUsersWindow(page);
    await page.waitForTimeout(500);
    assert.equal(await page.locator('[data-name="GroupsUsersSec"]').count(), 0, 'the window did not open');
  });
});

test('the only member of the administrators\' group cannot delete himself', async () => {
  await withRoom(true, async ({ folder, server, page }) => {
    // Another group's user exists, so the last-user rule does not keep him.
    sql(folder, "INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (3, 0, 'Waiters', 4095), " +
      "(4, 3, 'Ali', 4095);");
    await login(page, server.url);
    await openUsersWindow(page);
    const win = named(page, 'GroupsUsersSec');
    await win.locator('.tv-tree-line', { hasText: '2:admin' }).click();
    await named(page, 'btnAddUser').waitFor({ state: 'hidden' });
    await named(page, 'btnDelete').click();
    const box = page.locator('.tv-dialog');
    await box.filter({ hasText: 'هذا سيترك مجموعة المديرين بدون أي عضو' }).waitFor();
    assert.equal(await box.count(), 1, 'one box, and no question');
    assert.equal(sql(folder, 'SELECT User_name FROM secUsers WHERE User_id = 2;'), 'admin');
  });
});

test('the users window and the user dialog in Arabic', async () => {
  await withRoom(true, async ({ server, page }) => {
    await login(page, server.url);
    await openUsersWindow(page);
    const win = named(page, 'GroupsUsersSec');
    await win.locator('.tv-tree-line', { hasText: '2:admin' }).click();
    // No new user under a user: the button goes once the server has the selection.
    await named(page, 'btnAddUser').waitFor({ state: 'hidden' });
    await named(page, 'btnEdit').filter({ hasText: 'تعديل' }).click();
    const dlg = named(page, 'UserDetails');
    await dlg.waitFor({ state: 'visible' });
    await dlg.locator('text=اسم الشاشة').first().waitFor();
    await dlg.locator('text=المجموعات والمستخدمين').first().waitFor();  // a screen's Arabic name
    await screenshot(page, 'users-arabic.png');
  });
});

test('the general settings save the VAT percentage and the firm logo', async () => {
  await withRoom(false, async ({ folder, server, page }) => {
    await login(page, server.url);
    await named(page, 'PF1').waitFor({ state: 'visible' });
    await named(page, 'btnc_Systemcontrol').click();
    await page.locator('.tv-menu-item[data-name="mGeneralsetting"]').click();
    const dlg = named(page, 'SettingsGeneral');
    await dlg.waitFor({ state: 'visible' });
    await input(dlg, 'txtTaxpercentage').fill('7.5');
    await screenshot(page, 'settings-general.png');

    // The firm's logo, uploaded as a picture, is kept under a name of its own.
    await dlg.locator('.tv-tab[data-name="x1tbshtPage_8"]').click();
    await named(page, 'btnAdd').click();
    const upload = page.locator('.tv-upload-dialog');
    await upload.waitFor();
    await upload.locator('input[type=file]').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: PNG });
    await upload.locator('button[data-result="1"]').click();
    await page.waitForFunction(() => {
      const img = document.querySelector('[data-name="img"] img, img[data-name="img"]');
      return img && img.getAttribute('src');
    });
    await screenshot(page, 'settings-firm.png');
    await named(page, 'btnOk').click();
    await dlg.waitFor({ state: 'hidden' });
    assert.equal(Number(sql(folder, 'SELECT Setting_value FROM Settings WHERE Setting_id = 286;')), 7.5);
    const logo = sql(folder, 'SELECT Setting_value FROM Settings WHERE Setting_id = 273;');
    assert.match(logo, /^[0-9A-F]{32}\.png$/);
    assert.ok(fs.existsSync(path.join(folder, 'files', logo)), 'the logo file is in the files folder');
  });
});
