// A window: caption bar with the close box (dragging the bar moves the window) and a body
// where the form's controls are laid out. Page forms fill the browser without a caption.
import { registerKind } from '../registry.js';
import { sendEvent } from '../runtime.js';
import { layoutWindow } from '../layout.js';

// Follows one pointer (mouse, pen or finger) from its press on el until it is lifted.
function follow(el, e, move, up) {
  e.preventDefault();
  const id = e.pointerId;
  const onMove = (m) => { if (m.pointerId === id) move(m); };
  const onUp = (u) => {
    if (u.pointerId !== id) return;
    el.removeEventListener('pointermove', onMove);
    el.removeEventListener('pointerup', onUp);
    el.removeEventListener('pointercancel', onUp);
    if (up) up(u);
  };
  el.setPointerCapture(id);
  el.addEventListener('pointermove', onMove);
  el.addEventListener('pointerup', onUp);
  el.addEventListener('pointercancel', onUp);
}

const firstButton = (e) => e.button === 0 && e.isPrimary;

function startDrag(ctl, e) {
  if (!firstButton(e) || ctl.props.position === 'page' || e.target === ctl.closeEl) return;
  const el = ctl.el;
  const x0 = e.clientX - el.offsetLeft, y0 = e.clientY - el.offsetTop;
  follow(e.currentTarget, e, (m) => {
    ctl.moved = true;
    el.style.left = Math.max(0, m.clientX - x0) + 'px';
    el.style.top = Math.max(0, m.clientY - y0) + 'px';
  });
}

// The grip in the lower corner (lower left in right to left) resizes a window that is not
// fixed, down to its minimum size; the server learns the new size when the drag ends.
function startResize(ctl, e) {
  if (!firstButton(e)) return;
  const p = ctl.props;
  const x0 = e.clientX, y0 = e.clientY;
  const w0 = ctl.body.offsetWidth, h0 = ctl.body.offsetHeight;
  const rtl = !!p.rtl;
  const left0 = ctl.el.offsetLeft;
  follow(e.currentTarget, e, (m) => {
    const dx = m.clientX - x0;
    p.width = Math.max(p.minWidth || 120, w0 + (rtl ? -dx : dx));
    p.height = Math.max(p.minHeight || 60, h0 + m.clientY - y0);
    ctl.moved = true;
    if (rtl) ctl.el.style.left = left0 + (w0 - p.width) + 'px';
    layoutWindow(ctl);
  }, () => sendEvent(ctl, 'size', { width: p.width, height: p.height }));
}

registerKind('form', {
  container: true,
  create(ctl) {
    const win = document.createElement('div');
    win.className = 'tv-window';
    const bar = document.createElement('div');
    bar.className = 'tv-caption';
    ctl.titleEl = document.createElement('span');
    ctl.titleEl.className = 'tv-title';
    ctl.closeEl = document.createElement('button');
    ctl.closeEl.className = 'tv-close';
    ctl.closeEl.type = 'button';
    ctl.closeEl.textContent = '\u00d7';
    ctl.closeEl.tabIndex = -1;
    ctl.closeEl.addEventListener('click', () => sendEvent(ctl, 'close'));
    bar.append(ctl.titleEl, ctl.closeEl);
    bar.addEventListener('pointerdown', (e) => startDrag(ctl, e));
    // The body is the window's visible inside; the sheet in it holds the controls at the
    // form's size, so a window larger than the browser scrolls its sheet.
    ctl.body = document.createElement('div');
    ctl.body.className = 'tv-body';
    ctl.content = document.createElement('div');
    ctl.content.className = 'tv-sheet';
    ctl.body.append(ctl.content);
    ctl.grip = document.createElement('div');
    ctl.grip.className = 'tv-grip';
    ctl.grip.addEventListener('pointerdown', (e) => startResize(ctl, e));
    win.append(bar, ctl.body, ctl.grip);
    return win;
  },
  update(ctl, p) {
    if ('caption' in p) ctl.titleEl.textContent = p.caption;
    if ('rtl' in p) ctl.el.dir = p.rtl ? 'rtl' : 'ltr';
    if ('closable' in p) ctl.closeEl.hidden = !p.closable;
    ctl.grip.hidden = !!ctl.props.fixed || ctl.props.position === 'page';
  },
});
