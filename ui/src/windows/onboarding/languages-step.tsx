import { memo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { SplitLayout, StepButton, type StepProps } from './step-layouts';
import './languages-step.css';

// The cards' translation ids, in order; each language's table decides what a card names (English:
// languages, Chinese: dialects).
const CARD_IDS = ['cantonese', 'shanghainese', 'tianjin', 'shaanxi', 'northeast', 'beijing', 'henan', 'hefei', 'sichuan', 'yunnan'];

// Twelve tiles, in this order; each flag is a local image, file name = country code.
const FLAG_CODES = ['cn', 'us', 'jp', 'kr', 'fr', 'de', 'es', 'it', 'br', 'ru', 'gb', 'ca'];
const FLAG_FILES = import.meta.glob<string>('../../assets/flags/*.svg', { eager: true, import: 'default' });
const flagUrl = (code: string) => FLAG_FILES[`../../assets/flags/${code}.svg`]!;

// Each row holds its items four times and slides by half its length, so the loop has no seam.
const COPIES = 4;

function MarqueeRow({ direction, seconds, children }: { direction: 'left' | 'right'; seconds: number; children: ReactNode[] }) {
  const line = Array.from({ length: COPIES }, (_, copy) => children.map((child, index) => <li key={`${copy}-${index}`}>{child}</li>));
  return (
    <div className="languages-row" data-direction={direction}>
      <ul className={`languages-line languages-line-${direction}`} style={{ animationDuration: `${seconds}s` }}>
        {line}
      </ul>
    </div>
  );
}

// Built once (again only for another language): the rows only move by their animation.
const LanguageRows = memo(function LanguageRows() {
  const { t } = useTranslation();
  const cards = CARD_IDS.map((id) => (
    <div className="languages-card" key={id}>
      <strong>{t(`onboarding.v2.multilingual.dialects.${id}`)}</strong>
      {/* A right-to-left sample (Arabic) keeps its full stop at its own end. */}
      <span dir="auto">{t(`onboarding.v2.multilingual.dialect_texts.${id}`)}</span>
    </div>
  ));
  const flags = FLAG_CODES.map((code) => (
    <img className="languages-flag" key={code} src={flagUrl(code)} alt={code} draggable={false} />
  ));
  return (
    <div className="languages-rows" aria-hidden="true">
      <MarqueeRow direction="left" seconds={160}>
        {cards}
      </MarqueeRow>
      <MarqueeRow direction="right" seconds={180}>
        {[...cards].reverse()}
      </MarqueeRow>
      <MarqueeRow direction="left" seconds={120}>
        {flags}
      </MarqueeRow>
      <MarqueeRow direction="right" seconds={140}>
        {[...flags].reverse()}
      </MarqueeRow>
    </div>
  );
});

// Step 9: the last screen; its Continue completes the flow.
export function LanguagesStep({ next }: StepProps) {
  const { t } = useTranslation();
  return (
    <SplitLayout
      title={t('onboarding.v2.multilingual.title')}
      description={t('onboarding.v2.multilingual.desc')}
      controls={<StepButton onClick={() => void next()}>{t('common.continue')}</StepButton>}
      visual={<LanguageRows />}
    />
  );
}
