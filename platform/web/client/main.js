// Starts the session and plays the server's command stream: windows, controls, boxes,
// menus, focus, downloads. Keys, resizes and the context menu are handled here too.
import './kinds/form.js';
import './kinds/basic.js';
import './kinds/buttons.js';
import './kinds/inputs.js';
import './kinds/menus.js';
import './kinds/pages.js';
import './kinds/timer.js';
import './kinds/data.js';
import './kinds/grid.js';
import './kinds/tree.js';
import './kinds/upload.js';
import './kinds/bilabel.js';
import { app, request, sendEvent, wants, reloadPage, endSessionOnClose } from './runtime.js';
import { buildControl, insertChild, applyProps, destroyControl } from './controls.js';
import { layoutAll } from './layout.js';
import { showBox } from './dialogs.js';
import { popup, shortcutItem, triggerShortcut, closeMenus } from './kinds/menus.js';

const desktop = () => document.getElementById('desktop');

function setSession(rtl, title) {
  app.rtl = !!rtl;
  document.documentElement.dir = app.rtl ? 'rtl' : 'ltr';
  document.documentElement.lang = app.rtl ? 'ar' : 'en';
  if (title !== undefined) document.title = title;
}

function restack() {
  document.querySelectorAll('.tv-modal-mask').forEach((m) => m.remove());
  app.windows.forEach((w, i) => {
    const z = 10 + i * 2;
    w.el.style.zIndex = z;
    if (w.modal) {
      const mask = document.createElement('div');
      mask.className = 'tv-modal-mask';
      mask.style.zIndex = z - 1;
      desktop().append(mask);
    }
  });
}

function focusFirst(win) {
  const el = win.el.querySelector('input:not([disabled]):not([readonly]), textarea:not([disabled]), select:not([disabled])');
  if (el) el.focus();
}

function closeWindow(id) {
  const w = app.controls.get(id);
  if (!w) return;
  app.windows = app.windows.filter((x) => x !== w);
  destroyControl(w);
}

const handlers = {
  session: (c) => setSession(c.rtl, c.title),
  form(c, after) {
    const old = app.controls.get(c.form.id);
    const at = old ? app.windows.indexOf(old) : -1;
    if (old) closeWindow(old.id);
    const win = buildControl(c.form, null);
    win.modal = !!c.modal;
    desktop().append(win.el);
    if (at >= 0) app.windows.splice(at, 0, win);
    else app.windows.push(win);
    after.push(() => focusFirst(win));
  },
  close: (c) => closeWindow(c.id),
  front(c) {
    const w = app.controls.get(c.id);
    if (!w) return;
    app.windows = app.windows.filter((x) => x !== w).concat([w]);
  },
  create(c) {
    const parent = app.controls.get(c.parent);
    if (parent) insertChild(parent, buildControl(c.node, parent), c.index);
  },
  update(c) {
    const ctl = app.controls.get(c.id);
    if (ctl) applyProps(ctl, c.props);
  },
  destroy(c) {
    const ctl = app.controls.get(c.id);
    if (ctl) destroyControl(ctl);
  },
  message(c) {
    showBox({ title: c.title, text: c.text, icon: c.kind, buttons: [1], rtl: c.rtl });
  },
  dialog(c) {
    showBox({
      title: c.title, text: c.text, icon: c.kind === 'prompt' ? 'none' : 'question', buttons: c.buttons,
      def: c.default, rtl: c.rtl, input: c.kind === 'prompt' ? c.value || '' : null,
    }).then(({ result, text }) => sendEvent(null, 'dialog', { dialog: c.dialog, result, text }));
  },
  focus(c, after) {
    after.push(() => {
      const ctl = app.controls.get(c.id);
      if (!ctl) return;
      const el = ctl.el.matches('input,textarea,select,button') ? ctl.el : ctl.el.querySelector('input,textarea,select,button');
      (el || ctl.el).focus();
    });
  },
  popup: (c, after) => after.push(() => popup(c)),
  open: (c) => window.open(c.url, c.target || '_blank'),
  download(c) {
    const a = document.createElement('a');
    a.href = c.url;
    a.download = '';
    document.body.append(a);
    a.click();
    a.remove();
  },
  reload: () => reloadPage(),
  stop(c) {
    app.stopped = true;
    showBox({ title: document.title, text: c.text || '', icon: 'info', buttons: [1], rtl: app.rtl });
  },
};

app.runCommands = (commands) => {
  const after = [];
  for (const c of commands) {
    const h = handlers[c.cmd];
    if (h) h(c, after);
  }
  restack();
  layoutAll();
  for (const f of after) f();
};

app.showPrompt = async (p, closeWhen) =>
  (await showBox({ title: p.title, text: p.text, icon: p.icon, buttons: p.buttons, def: p.default, rtl: p.rtl, closeWhen })).result;

function topWindow() {
  return app.windows[app.windows.length - 1];
}

function controlOf(el, win) {
  const node = el && el.closest ? el.closest('.tv-ctl') : null;
  if (!node || !win.el.contains(node)) return null;
  return app.controls.get(Number(node.dataset.id)) || null;
}

function keyArgs(e) {
  return { key: e.key, code: e.code, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey };
}

const CLIPBOARD = new Set(['c', 'v', 'a']);

document.addEventListener('keydown', (e) => {
  if (e.key === 'F5' || (e.ctrlKey && e.key.toLowerCase() === 'r')) e.preventDefault();  // a reload would lose the session's work
  if (document.querySelector('.tv-dialog-mask') || app.stopped) return;
  if (e.key === 'Escape') closeMenus();
  const win = topWindow();
  if (!win) return;
  const target = controlOf(document.activeElement, win);
  const fkey = /^F\d{1,2}$/.test(e.key);
  const combo = (e.ctrlKey || e.altKey) && !['Control', 'Alt', 'Shift'].includes(e.key);
  const special = fkey || combo;
  const native = e.ctrlKey && !e.altKey && CLIPBOARD.has(e.key.toLowerCase());
  if (special) {
    const item = shortcutItem(win, e);
    if (item && triggerShortcut(item)) {
      e.preventDefault();
      return;
    }
  }
  let send = false;
  const onButton = target && (target.kind === 'button' || target.kind === 'speedbutton');
  if (target && wants(target, 'key')) send = true;
  else if (onButton && (e.key === 'Enter' || e.key === ' ')) return;  // the button's own click
  else if (win.props.keyPreview && (special || e.key === 'Escape' || e.key === 'Enter')) send = true;
  else if (win.props.keys && (e.key === 'Escape' || (e.key === 'Enter' && !(target && target.kind === 'memo')))) send = true;
  if (!send) return;
  if ((special && !native) || e.key === 'Escape' || (e.key === 'Enter' && !(target && target.kind === 'memo'))) e.preventDefault();
  sendEvent(target || win, 'key', keyArgs(e));
});

document.addEventListener('contextmenu', (e) => e.preventDefault());

let resizeTimer = 0;
window.addEventListener('resize', () => {
  layoutAll();
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => {
    const d = document.documentElement;
    sendEvent(null, 'resize', { width: d.clientWidth, height: d.clientHeight });
  }, 200);
});

// A page refused before it has a session knows no language of its own: the refusal says it in
// both, the browser's language first and the box in its direction; the other paragraph is
// isolated so that its punctuation stays at its own end.
function refusal(refused) {
  if ((navigator.language || '').toLowerCase().startsWith('ar'))
    return { rtl: true, text: `${refused.ar}\n\u2066${refused.en}\u2069` };
  return { rtl: false, text: `${refused.en}\n\u2067${refused.ar}\u2069` };
}

async function start() {
  const d = document.documentElement;
  await request('/api/start', { previous: sessionStorage.getItem('tv_session') || '' }, (reply) => {
    if (reply.refused) {
      app.runCommands([{ cmd: 'message', kind: 'error', title: 'Torvane', ...refusal(reply.refused) }]);
      return;
    }
    app.session = reply.session;
    app.token = reply.token;
    sessionStorage.setItem('tv_session', reply.session);
  });
  if (app.session) sendEvent(null, 'start', { width: d.clientWidth, height: d.clientHeight });
}

endSessionOnClose();
start();
