import { Mic } from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { SplitLayout, type StepProps } from '../step-layouts';
import { DEMO_START, revealedParts, searchDemoCycle } from './search-demo';
import { ContinueButton, HotkeyInstruction, TrySaying } from './try-parts';
import { usePipelineResults } from './use-try-box';

// Step 6: a spoken search. The answer itself goes to the result window; the card plays a demo.
export function SearchTry({ next }: StepProps) {
  const { t } = useTranslation();
  // The screen has no box: results are only logged.
  usePipelineResults('[SearchTest] Recognition event received:');

  return (
    <SplitLayout
      title={t('onboarding.v2.search.title')}
      description={<HotkeyInstruction i18nKey="onboarding.v2.search.instruction" />}
      controls={
        <>
          <TrySaying>
            <Trans i18nKey="onboarding.v2.search.example_cotton_gold" components={[<span className="try-green" />]} />
          </TrySaying>
          <ContinueButton next={next} />
        </>
      }
      visual={<SearchDemo />}
    />
  );
}

function useDemoFrame(characters: number) {
  const [frame, setFrame] = useState(DEMO_START);
  useEffect(() => {
    const cycle = searchDemoCycle(characters);
    let index = 0;
    let timer: number;
    const schedule = () => {
      const step = cycle[index]!;
      timer = window.setTimeout(() => {
        setFrame(step.frame);
        index = (index + 1) % cycle.length;
        schedule();
      }, step.after);
    };
    setFrame(DEMO_START);
    schedule();
    return () => window.clearTimeout(timer);
  }, [characters]);
  return frame;
}

function SearchDemo() {
  const { t } = useTranslation();
  const command = t('onboarding.v2.command.search');
  const query = t('onboarding.v2.search.cotton_query');
  const frame = useDemoFrame(Array.from(command + query).length);
  const shown = revealedParts(command, query, frame.revealed);
  const listening = frame.phase === 'listening';
  const answered = frame.phase === 'result';

  return (
    <div className="search-demo" data-phase={frame.phase}>
      <motion.div
        className="search-demo-content"
        initial={false}
        animate={{ y: answered ? 0 : 105 }}
        transition={{ duration: answered ? 0.7 : 0 }}
      >
        <div className="search-demo-query">
          <motion.span
            className={listening ? 'search-demo-mic search-demo-mic-listening' : 'search-demo-mic'}
            animate={{ scale: listening ? 1.1 : 1 }}
          >
            <Mic size={18} />
          </motion.span>
          <span className="search-demo-text" data-testid="search-demo-text">
            <strong className="try-green">{shown.command}</strong>
            <span>{shown.query}</span>
            {listening && <span className="search-demo-caret" />}
          </span>
        </div>
        {frame.phase === 'processing' && <div className="search-demo-thinking">…</div>}
        {answered && (
          <motion.p className="search-demo-answer" initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.7 }}>
            {t('onboarding.v2.search.cotton_result')}
          </motion.p>
        )}
      </motion.div>
    </div>
  );
}
