// Lays out every window the way designer-made forms are laid out: aligned controls take
// their edge of what is left of the parent (top, bottom, left, right, then client), the
// others sit at their own left/top. In a right-to-left form horizontal positions and
// alignments mirror, except inside containers that keep their own geometry.
import { app } from './runtime.js';

export function layoutAll() {
  for (const w of app.windows) layoutWindow(w);
}

function viewport() {
  return { w: document.documentElement.clientWidth, h: document.documentElement.clientHeight };
}

// How far the controls of the form's bars (panels along its top or bottom edge) reach: a
// window is never narrower than its tool bar.
function barsReach(form) {
  let reach = 0;
  for (const bar of form.children) {
    if (!bar.renderer.container || bar.props.visible === false || !['top', 'bottom'].includes(bar.props.align)) continue;
    for (const c of bar.children)
      if (!c.renderer.nonVisual && c.props.visible !== false && (c.props.align || 'none') === 'none')
        reach = Math.max(reach, (c.props.left || 0) + (c.props.width || 0) + 4);
  }
  return reach;
}

// Caption bar and borders around a window's body.
const FRAME_W = 2, FRAME_H = 32;

export function layoutWindow(form) {
  const p = form.props;
  const el = form.el;
  const vp = viewport();
  const sheet = form.content.style;
  if (p.position === 'page') {
    el.classList.add('tv-page');
    Object.assign(el.style, { left: '0px', top: '0px', width: vp.w + 'px', height: vp.h + 'px' });
    form.body.style.width = form.body.style.height = '';
    sheet.width = Math.max(vp.w, barsReach(form)) + 'px';
    sheet.height = '';
    sheet.height = form.body.clientHeight + 'px';  // above a scroll bar the width may need
  } else {
    el.classList.remove('tv-page');
    el.style.width = el.style.height = '';
    const w = Math.max(p.width || 400, p.minWidth || 0, barsReach(form));
    const h = Math.max(p.height || 300, p.minHeight || 0) + barsGrowth(form, ['top', 'bottom']);
    // The window fits the browser; what does not fit scrolls inside it.
    form.body.style.width = Math.min(w, vp.w - FRAME_W) + 'px';
    form.body.style.height = Math.min(h, vp.h - FRAME_H) + 'px';
    sheet.width = w + 'px';
    sheet.height = h + 'px';
    // A window the user moved stays where it is, as far as the browser still holds it.
    const ww = el.offsetWidth, wh = el.offsetHeight;
    const designed = p.position === 'none';
    const left = form.moved ? el.offsetLeft : designed ? p.left : Math.round((vp.w - ww) / 2);
    const top = form.moved ? el.offsetTop : designed ? p.top : Math.round((vp.h - wh) / 3);
    el.style.left = Math.max(0, Math.min(left, vp.w - ww)) + 'px';
    el.style.top = Math.max(0, Math.min(top, vp.h - wh)) + 'px';
  }
  layoutChildren(form);
}

function mirrors(ctl) {
  const form = formRoot(ctl);
  if (!form || !form.props.rtl) return false;
  for (let c = ctl; c; c = c.parent) if (c.props.mirror === false) return false;
  return true;
}

function formRoot(ctl) {
  let c = ctl;
  while (c && c.kind !== 'form') c = c.parent;
  return c;
}

// On a touch screen the buttons of a bar (a panel along the top or bottom edge) and grid rows
// are at least FINGER px high; the bar grows to hold them. A mouse keeps the designed sizes.
export const FINGER = 44;
export const coarsePointer = () => window.matchMedia('(pointer: coarse)').matches;
const isButton = (c) => c.kind === 'button' || c.kind === 'speedbutton';
const inBar = (c) => c.parent && ['top', 'bottom'].includes(c.parent.props.align) && c.parent.kind !== 'form';

function fingerGrowth(bar) {
  let grow = 0;
  for (const c of bar.children)
    if (isButton(c) && c.props.visible !== false && (c.props.align || 'none') === 'none')
      grow = Math.max(grow, FINGER - (c.props.height || 0));
  return grow;
}

// How much the bars along the given edges of a container grew for a finger: the controls
// placed below its top bars move down by as much, and a window grows by both.
function barsGrowth(ctl, edges) {
  if (!coarsePointer()) return 0;
  let grow = 0;
  for (const c of ctl.children)
    if (edges.includes(c.props.align) && c.renderer.container && c.props.visible !== false) grow += fingerGrowth(c);
  return grow;
}

// The height a control is laid out with.
function heightOf(c) {
  const h = c.props.height;
  if (!coarsePointer()) return h;
  if (isButton(c) && inBar(c)) return Math.max(h || 0, FINGER);
  if (['top', 'bottom'].includes(c.props.align) && c.renderer.container) return h + fingerGrowth(c);
  return h;
}

const px = (v) => Math.max(0, Math.round(v)) + 'px';
// A control placed wholly before its parent's edge stays out of sight (parked); one that
// only reaches over the edge is pulled inside.
const at = (v, size) => ((v || 0) + (size || 0) <= 0 ? Math.round(v) + 'px' : px(v));

function place(c, left, top, width, height) {
  const s = c.el.style;
  s.left = px(left);
  s.right = '';
  s.top = px(top);
  s.width = px(width);
  s.height = px(height);
}

export function layoutChildren(ctl) {
  if (ctl.renderer.layout) ctl.renderer.layout(ctl);
  const box = ctl.content;
  const W = box.clientWidth, H = box.clientHeight;
  const mirror = mirrors(ctl);
  let l = 0, t = 0, r = W, b = H;
  const kids = ctl.children.filter((c) => !c.renderer.nonVisual && !c.renderer.selfPlaced && c.props.visible !== false);
  const alignOf = (c) => {
    const a = c.props.align || 'none';
    if (!mirror) return a;
    return a === 'left' ? 'right' : a === 'right' ? 'left' : a;
  };
  for (const edge of ['top', 'bottom', 'left', 'right', 'client']) {
    for (const c of kids) {
      if (alignOf(c) !== edge) continue;
      const p = c.props;
      const h = heightOf(c);
      if (edge === 'top') { place(c, l, t, r - l, h); t += h; }
      else if (edge === 'bottom') { place(c, l, b - h, r - l, h); b -= h; }
      else if (edge === 'left') { place(c, l, t, p.width, b - t); l += p.width; }
      else if (edge === 'right') { place(c, r - p.width, t, p.width, b - t); r -= p.width; }
      else place(c, l, t, r - l, b - t);
    }
  }
  const below = barsGrowth(ctl, ['top']);
  for (const c of kids) {
    if (alignOf(c) !== 'none') continue;
    const p = c.props;
    const s = c.el.style;
    const auto = c.renderer.autoWidth && c.renderer.autoWidth(c);
    s.top = at(p.top + below, p.height);
    const h = heightOf(c);
    s.height = h ? px(h) : '';
    s.width = auto ? '' : px(p.width);
    // Mirrored controls keep their distance from the right edge.
    if (mirror) { s.right = at(p.left, p.width); s.left = ''; }
    else { s.left = at(p.left, p.width); s.right = ''; }
  }
  for (const c of ctl.children) if (c.renderer.container && c.props.visible !== false) layoutChildren(c);
}
