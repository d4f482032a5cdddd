import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import AccountModal from '../src/components/AccountModal.vue'
import { loadMessageTable, setLanguage } from '../src/i18n'
import { fakeBridge, type CommandImpl } from './fakeBridge'

const de = await loadMessageTable('de')
const en = await loadMessageTable('en')

afterEach(() => setLanguage('en'))

describe('account dialog', () => {
  it.each<[string, string, CommandImpl, string]>([
    ['a blank token', '   ', async () => null, 'account.error.empty'],
    [
      'a token the engine refuses',
      'tok',
      async () => ({ ok: false, errorEntry: { id: 'rest.unauthorized' }, store: {} }),
      'rest.unauthorized',
    ],
  ])('words its error for %s again after a language change', async (_, token, impl, key) => {
    fakeBridge(impl)
    const pinia = createPinia()
    setActivePinia(pinia)
    const wrapper = mount(AccountModal, { global: { plugins: [pinia] }, attachTo: document.body })
    await wrapper.find('[data-testid="token-input"]').setValue(token)
    await wrapper.find('[data-testid="connect-button"]').trigger('click')
    await flushPromises()
    const error = () => wrapper.find('[data-testid="account-error"]').text()
    expect(error()).toBe(en[key])
    await setLanguage('de')
    await nextTick()
    expect(error()).toBe(de[key])
    wrapper.unmount()
  })
})
