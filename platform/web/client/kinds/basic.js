// Display and container kinds: label, panel, scroll box, frame, image, a floor plan's
// table tile, progress bar, HTML frame, URL frame.
import { registerKind } from '../registry.js';
import { textAlign, formOf } from '../controls.js';

const rtlOf = (ctl) => !!(formOf(ctl) && formOf(ctl).props.rtl);
const div = (cls) => {
  const d = document.createElement('div');
  if (cls) d.className = cls;
  return d;
};

registerKind('label', {
  create(ctl) {
    return div();
  },
  autoWidth: (ctl) => ctl.props.autoSize && !ctl.props.wordWrap,
  update(ctl, p) {
    if ('caption' in p) ctl.el.textContent = p.caption;
    ctl.el.classList.toggle('tv-wrap', !!ctl.props.wordWrap);
    ctl.el.classList.toggle('tv-vcenter', !!ctl.props.vcenter);
    ctl.el.style.textAlign = textAlign(ctl.props.alignment, rtlOf(ctl));
  },
});

const panel = {
  container: true,
  create(ctl) {
    const el = div();
    ctl.captionEl = div('tv-panel-caption');
    ctl.content = el;
    el.append(ctl.captionEl);
    return el;
  },
  update(ctl, p) {
    if ('caption' in p) {
      ctl.captionEl.textContent = p.caption || '';
      ctl.captionEl.hidden = !p.caption;
    }
    if ('border' in p) ctl.el.classList.toggle('tv-border', !!p.border);
    if ('styleClass' in p) {
      if (ctl.styleClass) ctl.el.classList.remove(ctl.styleClass);
      ctl.styleClass = p.styleClass ? 'tv-style-' + p.styleClass : '';
      if (ctl.styleClass) ctl.el.classList.add(ctl.styleClass);
    }
    ctl.captionEl.style.justifyContent = { left: 'flex-start', right: 'flex-end' }[ctl.props.alignment] || 'center';
  },
};
registerKind('panel', panel);
registerKind('scrollbox', panel);
registerKind('frame', { container: true, create: () => div(), update() {} });

// The picture of an image or a tile: not dragged by the browser, hidden without an address.
function picture(ctl) {
  ctl.img = document.createElement('img');
  ctl.img.draggable = false;
  ctl.img.alt = '';
  return ctl.img;
}

function showPicture(ctl, p) {
  if (!('url' in p)) return;
  if (p.url) ctl.img.src = p.url;
  else ctl.img.removeAttribute('src');
  ctl.img.hidden = !p.url;
}

registerKind('image', {
  create(ctl) {
    const el = div();
    el.append(picture(ctl));
    return el;
  },
  update(ctl, p) {
    showPicture(ctl, p);
    const q = ctl.props;
    ctl.img.style.objectFit = q.proportional ? 'contain' : q.stretch ? 'fill' : 'none';
    ctl.img.style.objectPosition = q.center || q.proportional ? 'center' : 'left top';
    ctl.img.classList.toggle('tv-fill', !!(q.stretch || q.proportional || q.center));
  },
});

// A table tile of a floor plan: its status picture filling the tile, and its caption drawn
// under it (outside the tile's own box). The caption passes a release and a double click on to
// the tile; a press on it does nothing, as on a label beside the tile.
registerKind('tile', {
  create(ctl) {
    const el = div();
    picture(ctl).className = 'tv-fill';
    ctl.caption = div('tv-tile-caption');
    for (const type of ['mousedown', 'pointerdown']) ctl.caption.addEventListener(type, (e) => e.stopPropagation());
    el.append(ctl.img, ctl.caption);
    return el;
  },
  update(ctl, p) {
    showPicture(ctl, p);
    if ('caption' in p) ctl.caption.textContent = p.caption;
    const q = ctl.props, s = ctl.caption.style;
    s.left = (q.captionLeft || 0) + 'px';
    s.top = (q.captionTop || 0) + 'px';
    s.width = (q.captionWidth || 0) + 'px';
    s.height = (q.captionHeight || 0) + 'px';
  },
});

registerKind('progressbar', {
  create(ctl) {
    const el = div();
    ctl.bar = div('tv-progress-bar');
    el.append(ctl.bar);
    return el;
  },
  update(ctl) {
    const { min = 0, max = 100, position = 0 } = ctl.props;
    const span = max > min ? max - min : 1;
    ctl.bar.style.width = Math.min(100, Math.max(0, ((position - min) * 100) / span)) + '%';
  },
});

registerKind('htmlframe', {
  create: () => div(),
  update(ctl, p) {
    // Markup made by the application itself, never text a user typed.
    if ('html' in p) ctl.el.innerHTML = p.html || '';
  },
});

registerKind('urlframe', {
  create(ctl) {
    const el = div();
    ctl.frame = document.createElement('iframe');
    el.append(ctl.frame);
    return el;
  },
  update(ctl, p) {
    if ('url' in p) ctl.frame.src = p.url || 'about:blank';
  },
});
