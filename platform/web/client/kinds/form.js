// A window: caption bar with the close box (dragging the bar moves the window) and a body
// where the form's controls are laid out. Page forms fill the browser without a caption.
import { registerKind } from '../registry.js';
import { sendEvent } from '../runtime.js';

function startDrag(ctl, e) {
  if (e.button !== 0 || ctl.props.position === 'page') return;
  const el = ctl.el;
  const x0 = e.clientX - el.offsetLeft, y0 = e.clientY - el.offsetTop;
  const move = (m) => {
    ctl.moved = true;
    el.style.left = Math.max(0, m.clientX - x0) + 'px';
    el.style.top = Math.max(0, m.clientY - y0) + 'px';
  };
  const up = () => {
    window.removeEventListener('mousemove', move);
    window.removeEventListener('mouseup', up);
  };
  window.addEventListener('mousemove', move);
  window.addEventListener('mouseup', up);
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
    bar.addEventListener('mousedown', (e) => startDrag(ctl, e));
    ctl.content = document.createElement('div');
    ctl.content.className = 'tv-body';
    win.append(bar, ctl.content);
    return win;
  },
  update(ctl, p) {
    if ('caption' in p) ctl.titleEl.textContent = p.caption;
    if ('rtl' in p) ctl.el.dir = p.rtl ? 'rtl' : 'ltr';
    if ('closable' in p) ctl.closeEl.hidden = !p.closable;
  },
});
