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

export function layoutWindow(form) {
  const p = form.props;
  const el = form.el;
  const vp = viewport();
  if (p.position === 'page') {
    el.classList.add('tv-page');
    Object.assign(el.style, { left: '0px', top: '0px', width: vp.w + 'px', height: vp.h + 'px' });
  } else {
    el.classList.remove('tv-page');
    const w = Math.max(p.width || 400, p.minWidth || 0);
    const h = Math.max(p.height || 300, p.minHeight || 0);
    form.content.style.width = Math.min(w, vp.w - 4) + 'px';
    form.content.style.height = Math.min(h, vp.h - 36) + 'px';
    if (!form.moved) {
      const ww = el.offsetWidth, wh = el.offsetHeight;
      const designed = p.position === 'none';
      const left = designed ? p.left : Math.round((vp.w - ww) / 2);
      const top = designed ? p.top : Math.round((vp.h - wh) / 3);
      el.style.left = Math.max(0, Math.min(left, vp.w - ww)) + 'px';
      el.style.top = Math.max(0, Math.min(top, vp.h - wh)) + 'px';
    }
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

const px = (v) => Math.max(0, Math.round(v)) + 'px';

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
      if (edge === 'top') { place(c, l, t, r - l, p.height); t += p.height; }
      else if (edge === 'bottom') { place(c, l, b - p.height, r - l, p.height); b -= p.height; }
      else if (edge === 'left') { place(c, l, t, p.width, b - t); l += p.width; }
      else if (edge === 'right') { place(c, r - p.width, t, p.width, b - t); r -= p.width; }
      else place(c, l, t, r - l, b - t);
    }
  }
  for (const c of kids) {
    if (alignOf(c) !== 'none') continue;
    const p = c.props;
    const s = c.el.style;
    const auto = c.renderer.autoWidth && c.renderer.autoWidth(c);
    s.top = px(p.top);
    s.height = p.height ? px(p.height) : '';
    s.width = auto ? '' : px(p.width);
    // Mirrored controls keep their distance from the right edge.
    if (mirror) { s.right = px(p.left); s.left = ''; }
    else { s.left = px(p.left); s.right = ''; }
  }
  for (const c of ctl.children) if (c.renderer.container && c.props.visible !== false) layoutChildren(c);
}
