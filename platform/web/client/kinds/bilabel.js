// The library's bilingual label: a label with an optional frame and a raised or shadowed text.
import { registerKind, rendererOf } from '../registry.js';
import './basic.js';

const label = rendererOf('label');

registerKind('bilabel', {
  create: (ctl) => label.create(ctl),
  autoWidth: label.autoWidth,
  update(ctl, p) {
    label.update(ctl, p);
    const q = ctl.props;
    ctl.el.style.border = q.rect ? `1px solid ${q.rectColor || '#000'}` : '';
    ctl.el.style.padding = q.rect ? '1px 2px' : '';
    const d = q.shadowPos || 1;
    ctl.el.style.textShadow = q.textStyle === '3d' ? `-1px -1px 0 #fff, 1px 1px 0 ${q.shade}`
      : q.textStyle === 'shadow' ? `${d}px ${d}px 0 ${q.shade}` : '';
  },
});
