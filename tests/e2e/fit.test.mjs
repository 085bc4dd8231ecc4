// Every window of the main form's menus fits a small screen: at 1024×768, 1280×800 and
// 1366×768 each window lies inside the browser, and each of its controls lies inside the
// boxes around it or inside one that scrolls (a tool bar never hides its last button). No
// window shows a data field's name as a tip; real hints are tips.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withRoom, screenshot, named, login, fieldTips } from './support.mjs';

const SIZES = [[1024, 768], [1280, 800], [1366, 768]];
// Items that open a window (the others change the user, end the program or arrange tiles).
const ITEMS = [
  ['btnc_Setupdata', ['mSettupprogramlists', 'mCustomers', 'mtablesTypes', 'mtablesList', 'mItemsTypes', 'mItemsListDetails']],
  ['btnc_Transactions', ['mBillsList', 'mOrdersList', 'mCashBook', 'mVouchersPreview', 'mTransferVouchers']],
  ['btnc_Reports', ['mTables', 'mCustomersList', 'mBillsReport', 'mOrdersReport', 'mSalesforItem', 'mtaxreport1', 'mOrderstaxReport1']],
  ['btnc_Systemcontrol', ['mSecurity', 'mabout', 'mGeneralsetting']],
];

// What does not fit, as "window/control: reason" lines.
function misfits() {
  const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
  const out = [];
  const scrolls = (el, axis) => ['auto', 'scroll'].includes(getComputedStyle(el)[axis === 'x' ? 'overflowX' : 'overflowY']);
  for (const win of document.querySelectorAll('.tv-window')) {
    const w = win.getBoundingClientRect();
    const name = win.dataset.name;
    if (w.left < -1 || w.top < -1 || w.right > vw + 1 || w.bottom > vh + 1) out.push(`${name}: window outside the browser`);
    for (const el of win.querySelectorAll('.tv-ctl')) {
      if (!el.offsetParent || el.offsetWidth === 0 || el.offsetHeight === 0) continue;
      const r = el.getBoundingClientRect();
      for (const axis of ['x', 'y']) {
        for (let a = el.parentElement; a && a !== win.parentElement; a = a.parentElement) {
          if (scrolls(a, axis)) break;  // reached by scrolling
          if (getComputedStyle(a)[axis === 'x' ? 'overflowX' : 'overflowY'] === 'visible') continue;
          const b = a.getBoundingClientRect();
          const cut = axis === 'x' ? r.left < b.left - 2 || r.right > b.right + 2 : r.top < b.top - 2 || r.bottom > b.bottom + 2;
          if (cut) {
            out.push(`${name}/${el.dataset.name}: cut off (${axis}) by ${a.dataset.name || a.className}`);
            break;
          }
        }
      }
    }
  }
  return out;
}

// Whether a text keeps its own reading order: its first character is drawn left of its last
// (an English sentence with its full stop at the end, "1:Administrators" with its number first).
function readsLeftToRight(el) {
  const node = [...el.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
  const text = node.textContent;
  const at = (i) => {
    const r = document.createRange();
    r.setStart(node, i);
    r.setEnd(node, i + 1);
    return r.getBoundingClientRect().left;
  };
  const first = text.search(/\S/), last = text.trimEnd().length - 1;
  return at(first) < at(last);
}

async function closeWindows(page) {
  for (let i = 0; i < 8; i++) {
    const box = page.locator('.tv-dialog-mask .tv-dialog-buttons button').last();
    if (await box.count()) {
      await box.click();
      continue;
    }
    const close = page.locator('.tv-window:not(.tv-page) .tv-close:visible').last();
    if (!(await close.count())) return;
    await close.click();
    await page.waitForTimeout(150);
  }
}

for (const arabic of [false, true]) {
  const lang = arabic ? 'arabic' : 'english';
  test(`every window of the menus fits 1024×768, 1280×800 and 1366×768 (${lang})`, async () => {
    await withRoom(arabic, async ({ server, page }) => {
      await login(page, server.url);
      await named(page, 'btnc_Setupdata').waitFor();
      // Real hints are still tips.
      assert.equal(await named(page, 'UniImage1').getAttribute('title'), arabic ? 'انهاء البرنامج' : 'End Program');
      const found = [];
      for (const [width, height] of SIZES) {
        await page.setViewportSize({ width, height });
        await page.waitForTimeout(300);
        found.push(...(await page.evaluate(misfits)).map((m) => `${width}×${height} main: ${m}`));
        for (const [button, items] of ITEMS) {
          for (const item of items) {
            await named(page, button).click();
            await page.locator(`.tv-menu-item[data-name="${item}"]`).click();
            const win = page.locator('.tv-window:not(.tv-page)').last();
            await win.waitFor({ state: 'visible', timeout: 5000 });
            await page.waitForFunction(() => !document.querySelector('#busy:not([hidden])'));
            await page.waitForTimeout(200);
            found.push(...(await page.evaluate(misfits)).map((m) => `${width}×${height} ${item}: ${m}`));
            if (width === SIZES[0][0]) found.push(...(await page.evaluate(fieldTips)).map((m) => `${item} shows ${m}`));
            if (item === 'mCashBook' && width === 1366) await screenshot(page, `fit-cashbook-1366-${lang}.png`);
            if (item === 'mabout') {
              const notice = named(page, 'lbNotice');
              assert.match(await notice.textContent(), /\.$/);
              assert.ok(await notice.evaluate(readsLeftToRight), 'the sentence keeps its full stop at its end');
            }
            if (item === 'mSecurity') {
              const node = page.locator('.tv-tree-text', { hasText: /^\d+:[A-Za-z]/ }).first();
              await node.waitFor();
              assert.ok(await node.evaluate(readsLeftToRight), 'the number stays in front of the name');
            }
            await closeWindows(page);
          }
        }
      }
      // A window the user dragged toward the edge stays inside when the browser narrows.
      await named(page, 'btnc_Transactions').click();
      await page.locator('.tv-menu-item[data-name="mCashBook"]').click();
      const caption = page.locator('.tv-window:not(.tv-page) .tv-caption').last();
      await caption.waitFor();
      const c = await caption.boundingBox();
      await page.mouse.move(c.x + 60, c.y + 10);
      await page.mouse.down();
      await page.mouse.move(c.x + 260, c.y + 60, { steps: 5 });
      await page.mouse.up();
      await page.setViewportSize({ width: 1024, height: 768 });
      await page.waitForTimeout(300);
      found.push(...(await page.evaluate(misfits)).map((m) => `moved, then 1024×768: ${m}`));
      assert.deepEqual(found, []);
    });
  });
}
