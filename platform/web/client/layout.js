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

// How far the controls of the form's bars (panels along its top or bottom edge) reach.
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

// The width of the browser's scroll bars (none where they float over the content).
let scrollBar;
function scrollBarWidth() {
  if (scrollBar === undefined) {
    const probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;visibility:hidden;width:100px;height:100px;overflow:scroll';
    document.body.append(probe);
    scrollBar = probe.offsetWidth - probe.clientWidth;
    probe.remove();
  }
  return scrollBar;
}

// How wide the grids that fill a form need it for all their columns beside a scroll bar: a
// window widens to show them, as far as the browser has room.
function gridsReach(form) {
  let reach = 0;
  for (const g of form.children)
    if (g.kind === 'dbgrid' && g.props.align === 'client' && g.props.visible !== false && g.total)
      reach = Math.max(reach, g.total + (g.el.offsetWidth - g.el.clientWidth) + scrollBarWidth());
  return reach;
}

// Borders around a window's body.
const FRAME_W = 2;

export function layoutWindow(form) {
  const p = form.props;
  const el = form.el;
  const vp = viewport();
  const sheet = form.content.style;
  if (p.position === 'page') {
    el.classList.add('tv-page');
    Object.assign(el.style, { left: '0px', top: '0px', width: vp.w + 'px', height: vp.h + 'px' });
    form.body.style.width = form.body.style.height = '';
    // A page keeps the browser's width in both directions: its bars fold instead.
    sheet.width = vp.w + 'px';
    sheet.height = '';
    sheet.height = form.body.clientHeight + 'px';  // above a scroll bar the width may need
  } else {
    el.classList.remove('tv-page');
    el.style.width = el.style.height = '';
    // A window is as wide as its tool bar where the browser has room; where it has not, the
    // bar folds.
    const w = Math.max(p.width || 400, p.minWidth || 0, Math.min(Math.max(barsReach(form), gridsReach(form)), vp.w - FRAME_W));
    const h = Math.max(p.height || 300, p.minHeight || 0) + alignedGrowth(form) + shiftsOf(form).grew;
    // The window fits the browser; what does not fit scrolls inside it.
    form.body.style.width = Math.min(w, vp.w - FRAME_W) + 'px';
    form.body.style.height = Math.min(h, vp.h - FRAME_W - form.el.querySelector(':scope > .tv-caption').offsetHeight) + 'px';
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

// On a touch screen every control a finger taps is at least FINGER px each way, and so are
// grid rows; the controls below one that grew move down, and the panel or window around them
// grows by as much. A mouse keeps the designed sizes.
export const FINGER = 44;
export const coarsePointer = () => window.matchMedia('(pointer: coarse)').matches;
const FINGER_KINDS = ['button', 'speedbutton', 'edit', 'dbedit', 'combobox', 'checkbox', 'datetimepicker'];
const TABS_HEIGHT = 28;  // a page control's row of tabs under a mouse

const aligned = (c) => (c.props.align || 'none') !== 'none';
const isBar = (c) => ['top', 'bottom'].includes(c.props.align) && c.renderer.container;
const tapped = (c) => coarsePointer() && FINGER_KINDS.includes(c.kind) && !aligned(c);
const placed = (c) => !c.renderer.nonVisual && !c.renderer.selfPlaced && c.props.visible !== false;

// How far each control of a container moves down on a touch screen (every control wholly
// below one that grew moves by as much as that one moved and grew), and how much the
// container's content grew.
function shiftsOf(ctl) {
  const shift = new Map();
  let grew = 0;
  if (!coarsePointer()) return { shift, grew };
  const kids = ctl.children.filter((c) => placed(c) && !aligned(c)).sort((a, b) => (a.props.top || 0) - (b.props.top || 0));
  for (const c of kids) {
    let by = 0;
    for (const d of kids) {
      if (d === c) break;
      if ((d.props.top || 0) + (d.props.height || 0) <= (c.props.top || 0)) by = Math.max(by, shift.get(d) + growthOf(d));
    }
    shift.set(c, by);
    grew = Math.max(grew, by + growthOf(c));
  }
  if (ctl.kind === 'pagecontrol') {
    const sheets = ctl.children.filter((c) => c.props.visible !== false).map(growthOf);
    grew = Math.max(grew, ...sheets) + Math.max(0, ctl.tabs.offsetHeight - TABS_HEIGHT);
  }
  return { shift, grew };
}

// How much the aligned containers inside a container grew: bars along the top and bottom add
// up, what fills the rest grows by the most any of them did.
function alignedGrowth(ctl) {
  let bars = 0, rest = 0;
  for (const c of ctl.children) {
    if (!placed(c) || !aligned(c) || !c.renderer.container) continue;
    if (isBar(c)) bars += heightOf(c) - c.props.height;
    else rest = Math.max(rest, growthOf(c));
  }
  return bars + rest;
}

// How much taller than designed a control is laid out.
function growthOf(c) {
  if (isBar(c)) return heightOf(c) - c.props.height;
  if (tapped(c)) return Math.max(0, FINGER - (c.props.height || 0));
  if (!c.renderer.container || !coarsePointer()) return 0;
  return shiftsOf(c).grew + alignedGrowth(c);
}

// The label that names a control: one ending at most GLUE px before it, on its line.
const GLUE = 8;
function labelOf(c, kids) {
  const p = c.props;
  return kids.find((d) => {
    if (d.kind !== 'label' || d === c) return false;
    const q = d.props;
    const gap = (p.left || 0) - ((q.left || 0) + (q.width || 0));
    return gap >= 0 && gap <= GLUE && (q.top || 0) < (p.top || 0) + (p.height || 0) && (p.top || 0) < (q.top || 0) + (q.height || 0);
  });
}

// A bar narrower than its controls reach folds: the controls that do not fit go on in a
// further row of the bar's height, the row starting where they begin; a control takes its
// label along. Returns null when the bar fits. In a window only tool bars (bars with buttons)
// fold; a bar of figures keeps its columns and scrolls with the window. A page never scrolls
// sideways: all its bars fold.
function foldOf(bar, width, rowHeight) {
  const kids = bar.children.filter((c) => placed(c) && !aligned(c)).sort((a, b) => (a.props.left || 0) - (b.props.left || 0));
  const onPage = formRoot(bar)?.props.position === 'page';
  if (!onPage && !kids.some((c) => c.kind === 'button' || c.kind === 'speedbutton')) return null;
  const lefts = kids.map((c) => c.props.left || 0).filter((l) => l >= 0);
  const margin = lefts.length ? Math.min(...lefts) : 0;
  const at = new Map();
  let start = 0, row = 0;
  for (const c of kids) {
    const left = c.props.left || 0;
    const label = labelOf(c, kids);
    const from = label && at.get(label)?.dy === row * rowHeight ? label.props.left || 0 : left;
    if (left + widthOf(c) - start > width && from - margin > start) {
      start = from - margin;
      row++;
      if (from !== left) at.set(label, { dx: start, dy: row * rowHeight });
    }
    at.set(c, { dx: start, dy: row * rowHeight });
  }
  return row ? { at, rows: row + 1 } : null;
}

// How much the bars along the top of a container grew: the controls placed below them move
// down by as much.
function topBarsGrowth(ctl) {
  let grow = 0;
  for (const c of ctl.children) if (c.props.align === 'top' && isBar(c) && placed(c)) grow += heightOf(c) - c.props.height;
  return grow;
}

// The size a control is laid out with.
function heightOf(c) {
  const h = c.props.height || 0;
  if (isBar(c)) {
    const row = h + (coarsePointer() ? shiftsOf(c).grew : 0);
    return c.fold ? row * c.fold.rows : row;
  }
  return h + growthOf(c);
}
const widthOf = (c) => (tapped(c) ? Math.max(c.props.width || 0, FINGER) : c.props.width || 0);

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
  // A scroll box that keeps its own geometry scrolls from its left edge in both directions,
  // so that what lies beyond its right edge is reached in a right-to-left form too; what it
  // holds keeps the form's direction.
  if (ctl.kind === 'scrollbox' && ctl.props.mirror === false && formRoot(ctl)?.props.rtl) {
    ctl.el.style.direction = 'ltr';
    for (const c of ctl.children) if (!c.renderer.nonVisual) c.el.style.direction = 'rtl';
  } else if (ctl.kind === 'scrollbox') {
    ctl.el.style.direction = '';
    for (const c of ctl.children) if (!c.renderer.nonVisual) c.el.style.direction = '';
  }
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
      if (isBar(c)) {
        // A window wider than the browser folds its bars to the part in sight.
        const room = ctl.kind === 'form' ? Math.min(r - l, ctl.body.clientWidth) : r - l;
        c.fold = null;
        c.fold = foldOf(c, room, heightOf(c));
      }
      const h = heightOf(c);
      if (edge === 'top') { place(c, l, t, r - l, h); t += h; }
      else if (edge === 'bottom') { place(c, l, b - h, r - l, h); b -= h; }
      else if (edge === 'left') { place(c, l, t, p.width, b - t); l += p.width; }
      else if (edge === 'right') { place(c, r - p.width, t, p.width, b - t); r -= p.width; }
      else place(c, l, t, r - l, b - t);
    }
  }
  const below = topBarsGrowth(ctl);
  const { shift } = shiftsOf(ctl);
  for (const c of kids) {
    if (alignOf(c) !== 'none') continue;
    const p = c.props;
    const s = c.el.style;
    const auto = c.renderer.autoWidth && c.renderer.autoWidth(c);
    const fold = (ctl.fold && ctl.fold.at.get(c)) || { dx: 0, dy: 0 };
    s.top = at(p.top + below + (shift.get(c) || 0) + fold.dy, p.height);
    const h = heightOf(c);
    s.height = h ? px(h) : '';
    s.width = auto ? '' : px(widthOf(c));
    // Mirrored controls keep their distance from the right edge.
    if (mirror) { s.right = at(p.left - fold.dx, p.width); s.left = ''; }
    else { s.left = at(p.left - fold.dx, p.width); s.right = ''; }
  }
  for (const c of ctl.children) if (c.renderer.container && c.props.visible !== false) layoutChildren(c);
}
