// Menus: a main menu bar, popup menus shown at a point or beside a control, sub-menus,
// separators ("-"), disabled and hidden items, and shortcuts shown beside the caption.
import { registerKind } from '../registry.js';
import { app, sendEvent, wants } from '../runtime.js';
import { formOf } from '../controls.js';

const open = [];  // menu elements on screen, outermost first

export function closeMenus(from = 0) {
  while (open.length > from) open.pop().remove();
}

function rootMenu(item) {
  let c = item;
  while (c && c.kind === 'menuitem') c = c.parent;
  return c;
}

function choose(item) {
  closeMenus();
  if (item.props.enabled !== false && wants(item, 'menu')) sendEvent(item, 'menu');
}

// Shows the items at (x, y); in right-to-left the menu's right edge is at x.
export function showMenu(items, x, y, rtl, level = 0) {
  closeMenus(level);
  const menu = document.createElement('div');
  menu.className = 'tv-menu';
  menu.dir = rtl ? 'rtl' : 'ltr';
  for (const item of items) {
    const p = item.props;
    if (p.visible === false) continue;
    if (p.caption === '-') {
      menu.append(Object.assign(document.createElement('div'), { className: 'tv-menu-sep' }));
      continue;
    }
    const row = document.createElement('div');
    row.className = 'tv-menu-item';
    row.dataset.name = item.name;
    if (p.enabled === false) row.classList.add('tv-disabled');
    const check = document.createElement('span');
    check.className = 'tv-menu-check';
    check.textContent = p.checked ? '\u2713' : '';
    const text = document.createElement('span');
    text.className = 'tv-menu-text';
    text.textContent = p.caption;
    const key = document.createElement('span');
    key.className = 'tv-menu-key';
    const subs = item.children.filter((c) => c.props.visible !== false);
    key.textContent = subs.length ? (rtl ? '\u25c2' : '\u25b8') : p.shortcut || '';
    row.append(check, text, key);
    row.addEventListener('mouseenter', () => {
      closeMenus(level + 1);
      if (subs.length && p.enabled !== false) {
        const r = row.getBoundingClientRect();
        showMenu(item.children, rtl ? r.left : r.right, r.top, rtl, level + 1);
      }
    });
    row.addEventListener('click', (e) => {
      e.stopPropagation();
      if (!subs.length) choose(item);
    });
    menu.append(row);
  }
  document.body.append(menu);
  const w = menu.offsetWidth, h = menu.offsetHeight;
  const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
  let left = rtl ? x - w : x;
  left = Math.max(0, Math.min(left, vw - w));
  const top = Math.max(0, Math.min(y, vh - h));
  Object.assign(menu.style, { left: left + 'px', top: top + 'px' });
  open.push(menu);
  return menu;
}

document.addEventListener('pointerdown', (e) => {
  if (open.length && !open.some((m) => m.contains(e.target))) closeMenus();
}, true);

// The popup command: at a point of the page or below a control.
export function popup(cmd) {
  const menu = app.controls.get(cmd.menu);
  if (!menu) return;
  const form = formOf(menu);
  const rtl = !!(form && form.props.rtl);
  if (cmd.at) {
    const ctl = app.controls.get(cmd.at);
    if (!ctl) return;
    const r = ctl.el.getBoundingClientRect();
    showMenu(menu.children, rtl ? r.right : r.left, r.bottom, rtl);
  } else {
    showMenu(menu.children, cmd.x, cmd.y, rtl);
  }
}

// Finds the menu item of a window whose shortcut is this key ("Alt+X", "Ctrl+F7", "F10").
export function shortcutItem(form, e) {
  const combo = (e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '') + (e.shiftKey ? 'Shift+' : '') +
    (e.key.length === 1 ? e.key.toUpperCase() : e.key);
  const walk = (ctl) => {
    for (const c of ctl.children) {
      if (c.kind === 'menuitem' && c.props.shortcut && c.props.shortcut.toUpperCase() === combo.toUpperCase()) return c;
      const found = walk(c);
      if (found) return found;
    }
    return null;
  };
  return walk(form);
}

export function triggerShortcut(item) {
  for (let c = item; c && c.kind === 'menuitem'; c = c.parent) if (c.props.enabled === false || c.props.visible === false) return false;
  choose(item);
  return true;
}

function renderBar(bar) {
  bar.el.replaceChildren();
  const rtl = !!(formOf(bar) && formOf(bar).props.rtl);
  for (const item of bar.children) {
    if (item.props.visible === false) continue;
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'tv-menubar-item';
    b.dataset.name = item.name;
    b.textContent = item.props.caption;
    b.disabled = item.props.enabled === false;
    b.addEventListener('click', () => {
      if (!item.children.length) return choose(item);
      const r = b.getBoundingClientRect();
      showMenu(item.children, rtl ? r.right : r.left, r.bottom, rtl);
    });
    bar.el.append(b);
  }
}

registerKind('menuitem', {
  nonVisual: true,
  create: () => document.createElement('span'),
  update(ctl) {
    const root = rootMenu(ctl);
    if (root && root.kind === 'mainmenu' && root.el) renderBar(root);
  },
});

registerKind('mainmenu', {
  ownClick: true,
  create: () => document.createElement('div'),
  update: (ctl) => renderBar(ctl),
  childrenChanged: (ctl) => renderBar(ctl),
});

registerKind('popupmenu', {
  nonVisual: true,
  create: () => document.createElement('span'),
  update() {},
});
