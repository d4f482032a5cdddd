import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import DatePicker from '../src/components/DatePicker.vue'

function mountPicker() {
  return mount(DatePicker, {
    props: { start: '', end: '2024/05/15', startTime: '', endTime: '23:59:59', withTime: true },
    attachTo: document.body,
  })
}

const day = (text: string) => document.querySelector<HTMLButtonElement>(`[aria-label="${text}"]`)!

describe('date picker', () => {
  it('orders two chosen days into start and end and closes', async () => {
    const wrapper = mountPicker()
    await wrapper.find('[data-testid="date-picker"]').trigger('click')
    expect(document.querySelector('[data-testid="date-title"]')!.textContent).toBe('2024-5')
    day('2024/05/20').click()
    await wrapper.vm.$nextTick()
    day('2024/05/10').click()
    await wrapper.vm.$nextTick()
    expect(wrapper.emitted('update:start')).toEqual([['2024/05/20'], ['2024/05/10']])
    expect(wrapper.emitted('update:end')).toEqual([['2024/05/20']])
    expect(document.querySelector('.sw-date')).toBeNull()
    wrapper.unmount()
  })

  it('pads, clamps and commits typed hours at once', async () => {
    const wrapper = mountPicker()
    await wrapper.find('[data-testid="date-picker"]').trigger('click')
    const hour = document.querySelector<HTMLInputElement>('[data-testid="date-hour"]')!
    const type = (value: string) => {
      hour.value = value
      hour.dispatchEvent(new Event('input'))
    }
    type('7')
    expect(hour.value).toBe('07')
    type('1')
    type('017')
    expect(hour.value).toBe('17')
    type('99')
    expect(hour.value).toBe('23')
    expect(wrapper.emitted('update:endTime')).toEqual([
      ['07:59:59'],
      ['01:59:59'],
      ['17:59:59'],
      ['23:59:59'],
    ])
    wrapper.unmount()
  })
})
