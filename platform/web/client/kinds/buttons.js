// Push buttons and flat tool buttons with an optional glyph.
import { registerKind } from '../registry.js';

const button = {
  create(ctl) {
    const b = document.createElement('button');
    b.type = 'button';
    ctl.glyph = document.createElement('img');
    ctl.glyph.alt = '';
    ctl.glyph.draggable = false;
    ctl.captionEl = document.createElement('span');
    b.append(ctl.glyph, ctl.captionEl);
    return b;
  },
  update(ctl, p) {
    if ('caption' in p) ctl.captionEl.textContent = p.caption || '';
    if ('glyph' in p || !ctl.props.glyph) {
      ctl.glyph.hidden = !ctl.props.glyph;
      if (ctl.props.glyph) ctl.glyph.src = ctl.props.glyph;
    }
    if ('enabled' in p) ctl.el.disabled = p.enabled === false;
    ctl.el.classList.toggle('tv-default', !!ctl.props.default);
    ctl.el.classList.toggle('tv-down', !!ctl.props.down);
    ctl.el.classList.toggle('tv-flat', ctl.kind === 'speedbutton' && ctl.props.flat !== false);
    if ('tabIndex' in p) ctl.el.tabIndex = p.tabIndex;
  },
};
registerKind('button', button);
registerKind('speedbutton', button);
